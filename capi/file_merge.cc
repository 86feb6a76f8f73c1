// bbk_merge_files: the day merge (merge/streaming_day_merge.h, or
// merge/day_merge.h where that cannot stream) refusing every input it would
// pass over, then the merged records written as a writer writes them, with
// the base file's header.
#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "capi/error.h"
#include "capi/file_load.h"
#include "capi/last_time_guard_off.h"
#include "capi/write_settings.h"
#include "container/black_box_file.h"
#include "merge/day_merge.h"
#include "merge/streaming_day_merge.h"
#include "platform/file.h"
#include "writing/bus_file.h"

namespace bbkconv {
namespace {

// Why the status reader could not load an input: the file, or its bytes.
CStatus CannotLoad(const std::string& path) {
  File input;
  if (!input.OpenForReading(path.c_str())) {
    return CStatus::Error(BBK_EIO, "cannot open it: " + SystemReason(errno));
  }
  return CStatus::Error(BBK_EFORMAT, "not a black-box file, or a truncated one");
}

CStatus ReadError(const std::string& path, StatusFileProblem problem) {
  switch (problem) {
    case StatusFileProblem::kNone: return CStatus::Ok();
    case StatusFileProblem::kCannotLoad: return CannotLoad(path);
    case StatusFileProblem::kNoStatusStream:
      return CStatus::Error(BBK_ECORRUPT, "no status stream, or one that cannot be decompressed");
    case StatusFileProblem::kNotBson:
      return CStatus::Error(BBK_EUNSUPPORTED, "its storage type holds no BSON documents");
    case StatusFileProblem::kStatusMalformed:
      return CStatus::Error(BBK_ECORRUPT, "its status stream cannot be decoded");
    case StatusFileProblem::kPersonnelMalformed:
      return CStatus::Error(BBK_ECORRUPT, "its personnel stream cannot be decoded");
  }
  return CStatus::Error(BBK_EINTERNAL, "an unknown read problem");
}

CStatus VerdictError(const InputReport& report, const std::string& base_terid) {
  switch (report.verdict) {
    case InputVerdict::kMerged: return CStatus::Ok();
    case InputVerdict::kOtherTerminal:
      return CStatus::Error(BBK_EINVAL, "terminal id \"" + report.terid +
                                            "\" is not the base file's \"" + base_terid + "\"");
    case InputVerdict::kNoBaseRecords:
      return CStatus::Error(BBK_EINVAL, "the base file holds no status records");
    case InputVerdict::kNoStatusRecords:
      return CStatus::Error(BBK_EINVAL, "it holds no status records");
    case InputVerdict::kOtherDay:
      return CStatus::Error(BBK_EINVAL, "its first status record is not on the base file's day");
  }
  return CStatus::Error(BBK_EINTERNAL, "an unknown merge verdict");
}

// The first input the merge did not take whole, as an error naming it.
CStatus FirstInputError(const std::vector<std::string>& paths, const DayMerge& day) {
  for (size_t i = 0; i < day.inputs.size(); ++i) {
    const InputReport& report = day.inputs[i];
    CStatus status = report.out_of_memory ? CStatus::Error(BBK_ENOMEM, "out of memory")
                                          : ReadError(paths[i], report.read_problem);
    if (status.code == BBK_OK) status = VerdictError(report, day.inputs.front().terid);
    if (status.code != BBK_OK) {
      status.message = "input " + std::to_string(i) + " (" + paths[i] + "): " + status.message;
      return status;
    }
  }
  return CStatus::Ok();
}

// The base file's header texts, as a writer's header takes them.
void CopyText(const std::string& text, char* slot, size_t size) {
  std::memset(slot, 0, size);
  std::memcpy(slot, text.data(), std::min(text.size(), size - 1));
}

HeaderInfo HeaderOf(const BlackBoxFile& base) {
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  CopyText(base.terid, info.terminalId, sizeof(info.terminalId));
  CopyText(base.cmp, info.cmp, sizeof(info.cmp));
  CopyText(base.lce, info.lce, sizeof(info.lce));
  CopyText(base.dbv, info.dbv, sizeof(info.dbv));
  CopyText(base.dmcu, info.dmcu, sizeof(info.dmcu));
  for (int i = 0; i < kInputCount; ++i) {
    CopyText(base.io[i], info.inputNames[i], sizeof(info.inputNames[i]));
  }
  return info;
}

// The base file's header texts and date; the file itself is not kept.
CStatus LoadBaseHeader(const std::string& path, HeaderInfo* header, std::string* date) {
  BlackBoxFile base;
  CStatus status = LoadBlackBoxFile(path.c_str(), &base);
  if (status.code != BBK_OK) return status;
  *header = HeaderOf(base);
  *date = base.date;
  return CStatus::Ok();
}

CStatus TakePaths(const char* const* inputs, size_t count, std::vector<std::string>* paths) {
  if (count == 0) return CStatus::Error(BBK_EINVAL, "count is 0");
  for (size_t i = 0; i < count; ++i) {
    if (inputs[i] == nullptr) {
      return CStatus::Error(BBK_EINVAL, "inputs[" + std::to_string(i) + "] is NULL");
    }
    paths->push_back(inputs[i]);
  }
  return CStatus::Ok();
}

// The merged day: its status records encoded as the streamed merge hands
// them out, or held whole where the merge cannot stream.
struct MergedDay {
  DayMerge day;
  std::optional<StreamedMainStream> status;  // when the merge streamed
};

// The streamed merge, or the whole-day merge where it cannot stream. Throws
// std::bad_alloc when memory runs out.
void MergeDay(const std::vector<std::string>& paths, MergedDay* merged) {
  StreamedMainStream& status = merged->status.emplace(BusFileWithCameraEncoding());
  // Once the day is known to have alarm records, the documents go without
  // alarm parts.
  const StreamedMergeResult result = StreamDayFiles(
      paths, nullptr, [&status](const StatusRecord& r) { return status.Add(r); }, &merged->day,
      [&status] { status.AnnounceAlarmRecords(); });
  if (result == StreamedMergeResult::kStopped) throw std::bad_alloc();
  if (result == StreamedMergeResult::kNeedsWholeDayMerge) {
    merged->status.reset();
    merged->day = DayMerge();
    MergeDayFiles(paths, nullptr, &merged->day);
    return;
  }
  if (!merged->day.alarms.empty()) status.AnnounceAlarmRecords();
}

CStatus MergeFiles(const char* const* inputs, size_t count, const char* output,
                   const bbk_write_options_t* options) {
  Compression choice;
  CStatus status = TakeWriteOptions(options, &choice);
  std::vector<std::string> paths;
  if (status.code == BBK_OK) status = TakePaths(inputs, count, &paths);
  if (status.code != BBK_OK) return status;
  MergedDay merged;
  {
    const LastTimeGuardOff guard_off;
    MergeDay(paths, &merged);
  }
  DayMerge& day = merged.day;
  status = FirstInputError(paths, day);
  HeaderInfo header;
  std::string date;
  if (status.code == BBK_OK) status = LoadBaseHeader(paths.front(), &header, &date);
  if (status.code != BBK_OK) return status;
  // The inputs' bytes, freed by now, leave the allocator's heap before the
  // output's bytes are compressed.
  malloc_trim(0);
  BusFileRecords records;
  if (merged.status.has_value()) {
    records.streamed_status = &*merged.status;
  } else {
    records.status = &day.status;
  }
  records.alarms = &day.alarms;
  BusFileStorage storage{StoreRule::kReplaceAsNewFile, choice, nullptr};
  // The merged records give way to the compressed stream once encoded.
  storage.records_encoded = [&day] { day = DayMerge(); };
  WriteOutcome outcome;
  if (!WriteBusFileWithCamera(header, date.c_str(), records, output, storage, &outcome)) {
    return WriteError(outcome, output);
  }
  return CStatus::Ok();
}

}  // namespace
}  // namespace bbkconv

extern "C" BBK_API int bbk_merge_files(const char* const* inputs, size_t count, const char* output,
                                       const bbk_write_options_t* options, bbk_error_t* error) {
  if (inputs == nullptr) return bbkconv::ReportNull("inputs", error);
  if (output == nullptr) return bbkconv::ReportNull("output", error);
  return bbkconv::RunAtBoundary(
      error, [&] { return bbkconv::MergeFiles(inputs, count, output, options); });
}
