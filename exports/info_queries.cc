// The info queries: a position and camera event within a span, the
// personnel records, every camera event, and the camera ids of a file.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bbkconv/info_exports.h"
#include "container/black_box_file.h"
#include "platform/export_guard.h"
#include "platform/last_error.h"
#include "platform/log_line.h"
#include "reading/decoding_state.h"
#include "reading/info_drivers.h"
#include "reading/read_steps.h"
#include "reading/stream_drivers.h"
#include "records/fixed_text.h"

namespace bbkconv {
namespace {

constexpr char kBbkInfoBegin[] = "getBBKinfo() ";
constexpr char kDecodedResult[] = "getBBKinfo() bOK=";
// "getBBKinfo() 返回值 bOK=" with the three characters in the GBK code page,
// whatever the locale.
constexpr char kQueryReturns[] = "getBBKinfo() \xb7\xb5\xbb\xd8\xd6\xb5 bOK=";
constexpr char kSvInfoBegin[] = "getSVBBKinfo() ";
constexpr char kEventListBegin[] = "getBwcEventList() ";
constexpr char kBwcInfoBegin[] = "getJsonFileBWCinfo() ";
constexpr char kBuffBwcInfoBegin[] = "getJsonFileBuffBWCinfo() ";
constexpr char kOpenFileFailed[] = "Open file failed!";
constexpr char kErrorCode[] = " err = ";

// Result codes of the span and event-list queries.
constexpr int32_t kQueryFound = 0;
constexpr int32_t kQueryNothingInSpan = 250;
constexpr int32_t kQueryCannotOpen = 251;
constexpr int32_t kQueryNoCameraStream = 252;
constexpr int32_t kQueryNotDecoded = 253;
constexpr int32_t kQueryNoStatusStream = 254;

constexpr int32_t kListed = 1;
constexpr int32_t kNotListed = 0;

// Offsets of the two-digit hour, minute and second in a time text
// ("2016-03-05 08:09:10").
constexpr size_t kHourOffset = 11;
constexpr size_t kMinuteOffset = 14;
constexpr size_t kSecondOffset = 17;
constexpr size_t kTimePartDigits = 2;

// A part that the text does not reach counts as 0.
int32_t TimePart(const std::string& text, size_t offset) {
  if (offset >= text.size()) return 0;
  return std::atoi(text.substr(offset, kTimePartDigits).c_str());
}

int32_t TimeKeyOfText(const char* text) {
  const std::string time = TextOrEmpty(text);
  return TimePart(time, kHourOffset) * 10000 + TimePart(time, kMinuteOffset) * 100 +
         TimePart(time, kSecondOffset);
}

// The camera stream of bwc_id, or without an id the status stream. Sets
// *code and returns -1 when the file has none.
int32_t ChooseStream(const BlackBoxFile& file, const std::string& bwc_id, int32_t* code) {
  if (!bwc_id.empty()) {
    const int32_t index = file.FindStream(StreamKind::kBwc, bwc_id);
    if (index < 0) *code = kQueryNoCameraStream;
    return index;
  }
  const int32_t index = file.FindStream(StreamKind::kBbk, std::string());
  if (index < 0) *code = kQueryNoStatusStream;
  return index;
}

// Loads path and decodes the chosen stream into *stream. Returns 0 when it
// holds BSON; otherwise the code: 251, 252 and 254 end the query at once,
// 253 (after its line) leads to the closing line.
int32_t OpenQueryStream(const char* path, const std::string& bwc_id, BlackBoxFile* file,
                        ExtractedStream* stream) {
  if (!LoadFileLogged(path, file)) return kQueryCannotOpen;
  int32_t code = 0;
  const int32_t index = ChooseStream(*file, bwc_id, &code);
  if (index < 0) return code;
  if (!ExtractLogged(*file, index, stream)) {
    return kQueryNotDecoded;
  }
  // A stream of another storage type is not decoded, so it cannot count as
  // an answer.
  if (!HasBsonStorage(*file)) return kQueryNotDecoded;
  return 0;
}

bool EndsAtOnce(int32_t code) { return code != 0 && code != kQueryNotDecoded; }

int32_t QueryBbkInfo(const char* path, const std::string& bwc_id, const char* start,
                     const char* end, BbkInfo* info) {
  LogLine(kBbkInfoBegin, path);
  DecodeSession session;
  SetTimeFilterRanges({TimeRange{TimeKeyOfText(start), TimeKeyOfText(end)}});
  BlackBoxFile file;
  ExtractedStream stream;
  int32_t code = OpenQueryStream(path, bwc_id, &file, &stream);
  if (EndsAtOnce(code)) return code;
  if (code == 0) {
    InfoTarget target;
    const bool decoded = DecodeInfoStream(stream.view(), &target);
    LogLine(kDecodedResult, decoded ? 1 : 0);
    if (!decoded) {
      code = kQueryNotDecoded;
    } else if (target.found == 1) {
      std::memcpy(info, &target.info, sizeof(*info));
      code = kQueryFound;
    } else {
      code = kQueryNothingInSpan;
    }
  }
  LogLine(kQueryReturns, code);
  return code;
}

int32_t QueryEventList(const char* path, const std::string& bwc_id,
                       std::vector<BwcEventRecord>* events) {
  LogLine(kEventListBegin, path);
  DecodeSession session;
  BlackBoxFile file;
  ExtractedStream stream;
  int32_t code = OpenQueryStream(path, bwc_id, &file, &stream);
  if (EndsAtOnce(code)) return code;
  if (code == 0) {
    const bool decoded = DecodeEventListStream(stream.view(), events);
    LogLine(kDecodedResult, decoded ? 1 : 0);
    code = decoded ? kQueryFound : kQueryNotDecoded;
  }
  LogLine(kQueryReturns, code);
  return code;
}

// No filter is set: every personnel record is listed.
int32_t QueryPersonnel(const char* path, std::vector<PinfoRecord>* people) {
  LogLine(kSvInfoBegin, path);
  DecodeSession session;
  BlackBoxFile file;
  if (!file.LoadFile(path)) {
    const int error = LastErrorCode();
    LogLine(kOpenFileFailed, path, kErrorCode, error);
    return kNotListed;
  }
  if (file.directory().count() <= 1) return kNotListed;
  ExtractedStream stream;
  if (!ExtractLogged(file, file.FindStream(StreamKind::kSv, std::string()), &stream)) {
    return kNotListed;
  }
  if (!HasBsonStorage(file)) return kNotListed;
  return DecodePersonnelStream(stream.view(), people, nullptr) ? kListed : kNotListed;
}

// The n-th non-empty id of the directory goes to slot n; slots past the
// count are not written.
void ListBwcIds(const BlackBoxFile& file, BwcIdList* list) {
  list->count = 0;
  int32_t count = 0;
  for (const StreamEntry& entry : file.directory().entries()) {
    if (entry.camera_id.empty()) continue;
    CopyToSlot(entry.camera_id, list->ids[count]);
    ++count;
  }
  list->count = count;
}

int32_t QueryBwcIds(const char* path, BwcIdList* list) {
  LogLine(kBwcInfoBegin, path);
  BlackBoxFile file;
  if (!LoadFileLogged(path, &file)) return kNotListed;
  ExtractedStream stream;
  if (!ExtractLogged(file, 0, &stream)) {
    return kNotListed;
  }
  ListBwcIds(file, list);
  return kListed;
}

int32_t QueryBufferBwcIds(const uint8_t* bytes, int32_t length, BwcIdList* list) {
  LogLine(kBuffBwcInfoBegin);
  BlackBoxFile file;
  if (!file.ParseHeader(bytes, length)) return kNotListed;
  ListBwcIds(file, list);
  return kListed;
}

}  // namespace
}  // namespace bbkconv

using bbkconv::GuardExport;

BBKCONV_API int32_t getBBKinfo(const char* path, const char* bwcId, const char* startTime,
                               const char* endTime, BbkInfo* info) {
  if (path == nullptr || info == nullptr) return bbkconv::kQueryCannotOpen;
  return GuardExport(bbkconv::kQueryNotDecoded, [&] {
    return bbkconv::QueryBbkInfo(path, bbkconv::TextOrEmpty(bwcId), startTime, endTime, info);
  });
}

BBKCONV_API int32_t getSVBBKinfo(const char* path, std::vector<PinfoRecord>* people) {
  if (path == nullptr || people == nullptr) return bbkconv::kNotListed;
  return GuardExport(bbkconv::kNotListed, [&] { return bbkconv::QueryPersonnel(path, people); });
}

BBKCONV_API int32_t getBwcEventList(const char* path, const char* bwcId,
                                    std::vector<BwcEventRecord>* events) {
  if (path == nullptr || events == nullptr) return bbkconv::kQueryCannotOpen;
  return GuardExport(bbkconv::kQueryNotDecoded, [&] {
    return bbkconv::QueryEventList(path, bbkconv::TextOrEmpty(bwcId), events);
  });
}

BBKCONV_API int32_t getJsonFileBWCinfo(const char* path, BwcIdList* list) {
  if (path == nullptr || list == nullptr) return bbkconv::kNotListed;
  return GuardExport(bbkconv::kNotListed, [&] { return bbkconv::QueryBwcIds(path, list); });
}

BBKCONV_API int32_t getJsonFileBuffBWCinfo(const uint8_t* bytes, int32_t length, BwcIdList* list) {
  if (bytes == nullptr || list == nullptr) return bbkconv::kNotListed;
  return GuardExport(bbkconv::kNotListed,
                     [&] { return bbkconv::QueryBufferBwcIds(bytes, length, list); });
}
