/*
 * Reads a file from its path in a fixed order: load, extract the status stream, check the storage
 * type, decode, fill the header slots, then read the personnel. A failure in the first three ends
 * the read at once, while a status stream that fails to decode still lets the later steps run. The
 * personnel step takes the status result in and hands it back unless it decodes a stream of its
 * own.
 */
#include "reading/status_file_read.h"

#include <string>

#include "container/black_box_file.h"
#include "platform/log_line.h"
#include "reading/decoding_state.h"
#include "reading/read_steps.h"

namespace bbkconv {
namespace {

constexpr char kConvertExBegin[] = "ConvertJsonFileToBBkStructEx() ";
}  // namespace

bool ReadFilePersonnel(const BlackBoxFile& file, bool status_result,
                       std::vector<PinfoRecord>* people, const uint8_t* stop,
                       StatusFileProblem* problem) {
  if (file.directory().count() <= 1 || people == nullptr) return status_result;
  ExtractedStream stream;
  // The silent Extract is used because a file without this stream is an ordinary case.
  if (!Extract(file, file.FindStream(StreamKind::kSv, std::string()), &stream))
    return status_result;
  if (!HasBsonStorage(file)) return status_result;
  const bool decoded = DecodePersonnelStream(stream.view(), people, stop);
  // An earlier problem is kept, so the caller learns of the first step that failed.
  if (!decoded && *problem == StatusFileProblem::kNone) {
    *problem = StatusFileProblem::kPersonnelMalformed;
  }
  return decoded;
}

bool ReadStatusFileEx(const char* path, StatusStreamOutputs outputs,
                      std::vector<PinfoRecord>* people, const uint8_t* stop,
                      const std::vector<TimeRange>* ranges, HeaderInfo* info,
                      StatusFileProblem* problem) {
  *problem = StatusFileProblem::kNone;
  LogLine(kConvertExBegin, path);
  DecodeSession session;
  if (ranges != nullptr) SetTimeFilterRanges(*ranges);
  BlackBoxFile file;
  if (!LoadFileLogged(path, &file)) {
    *problem = StatusFileProblem::kCannotLoad;
    return false;
  }
  ExtractedStream stream;
  if (!ExtractLogged(file, file.FindStream(StreamKind::kBbk, std::string()), &stream)) {
    *problem = StatusFileProblem::kNoStatusStream;
    return false;
  }
  if (!HasBsonStorage(file)) {
    *problem = StatusFileProblem::kNotBson;
    return false;
  }
  // outputs is a copy, so setting these two members leaves the caller's struct alone.
  outputs.header = info;
  outputs.format_selector = file.FormatSelector();
  const bool decoded = DecodeStatusStream(stream.view(), outputs, stop);
  if (!decoded) *problem = StatusFileProblem::kStatusMalformed;
  // Runs after decoding so that texts the stream put into info take precedence over the file's
  // own.
  if (info != nullptr) FillEmptyHeaderSlots(file, kStatusFileCuts, info);
  return ReadFilePersonnel(file, decoded, people, stop, problem);
}

}  // namespace bbkconv
