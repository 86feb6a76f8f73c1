/*
 * Turns the front of a file image into a checked stream directory. ParseHeaderText makes a JSON
 * value of the bytes before the first NUL, ReadDirectory draws the storage type and the stream
 * entries from that value, and DirectoryFitsFile compares those entries with the image's size.
 * Member, Element and ReadInt32 let the middle step walk a header of the wrong shape, since an
 * absent or mistyped part reads as null. Nothing is shared between calls, so the caller carries
 * the value and the directory from step to step.
 */
#include "container/header_reader.h"

#include <json/reader.h>

#include <cstring>
#include <limits>
#include <utility>

#include "platform/log_line.h"

namespace bbkconv {
namespace {

// The header text ends at the first NUL byte; a buffer without one is all
// header text.
size_t HeaderTextLength(const uint8_t* bytes, size_t length) {
  const void* nul = std::memchr(bytes, '\0', length);
  return nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes) : length;
}

// A null root passes here and fails later in ReadDirectory, where its "flow" reads as null.
bool IsHeaderRoot(const Json::Value& root) { return root.isObject() || root.isNull(); }

bool FitsInt32(Json::Int64 value) {
  return value >= std::numeric_limits<int32_t>::min() &&
         value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

bool ParseHeaderText(const uint8_t* bytes, size_t length, Json::Value* root,
                     int64_t* error_offset) {
  const char* begin = reinterpret_cast<const char*>(bytes);
  const char* end = begin + HeaderTextLength(bytes, length);
  std::string report;
  bool parsed = false;
  // Stays 0 when the reader throws or when the text parses to a wrong root such as [1].
  if (error_offset != nullptr) *error_offset = 0;
  try {
    // The header format is defined by this reader's acceptance rules and
    // its error report, so the deprecated reader is the one to use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::Reader reader;
    parsed = reader.parse(begin, end, *root, false);
    if (!parsed) {
      report = reader.getFormattedErrorMessages();
      if (error_offset != nullptr) {
        const auto errors = reader.getStructuredErrors();
        if (!errors.empty()) *error_offset = errors.front().offset_start;
      }
    }
#pragma GCC diagnostic pop
  } catch (const Json::Exception& e) {
    // The reader gives up on nesting deeper than its stack limit by throwing.
    report = e.what();
  }
  // The parse result comes first: after a throw, parsed is still false and *root may be half
  // built.
  if (!parsed || !IsHeaderRoot(*root)) {
    LogLine(kParseJsonFailed, report);
    return false;
  }
  return true;
}

// The result refers into value or to jsoncpp's static null, so lookups can be chained without
// checks; it must not outlive value. The type test is needed because jsoncpp's operator[] raises
// an error on an array or a number.
const Json::Value& Member(const Json::Value& value, const char* key) {
  if (!value.isObject()) return Json::Value::nullSingleton();
  return value[key];
}

const Json::Value& Element(const Json::Value& value, Json::ArrayIndex index) {
  if (!value.isArray() || index >= value.size()) return Json::Value::nullSingleton();
  return value[index];
}

bool ReadInt32(const Json::Value& value, int32_t* out) {
  switch (value.type()) {
    case Json::intValue:
      if (!FitsInt32(value.asInt64())) return false;
      *out = static_cast<int32_t>(value.asInt64());
      return true;
    case Json::uintValue:
      // Compared as unsigned, before narrowing: 2147483647 passes and 2147483648 is refused.
      if (value.asUInt64() > static_cast<Json::UInt64>(std::numeric_limits<int32_t>::max())) {
        return false;
      }
      *out = static_cast<int32_t>(value.asUInt64());
      return true;
    case Json::booleanValue: *out = value.asBool() ? 1 : 0; return true;
    // Reals and strings end here, so 5.0 and "5" are not integral; *out keeps its old value.
    default: return false;
  }
}

int32_t Int32OrZero(const Json::Value& value) {
  int32_t out = 0;
  return ReadInt32(value, &out) ? out : 0;
}

std::string StringOrEmpty(const Json::Value& value) {
  return value.isString() ? value.asString() : std::string();
}

Directory DirectoryFromFlow(const Json::Value& flow) {
  Directory directory;
  for (Json::ArrayIndex j = 0; j < static_cast<Json::ArrayIndex>(kMaxStreams); ++j) {
    const Json::Value& item = Element(flow, j);
    // Also ends the loop at the array's end, where Element gives null. A "ziptype" of another
    // type, such as a string, does not stop it.
    if (Member(item, "ziptype").isNull()) break;
    StreamEntry entry;
    entry.kind = static_cast<StreamKind>(Int32OrZero(Member(item, "name")));
    entry.camera_id = StringOrEmpty(Member(item, "bwc"));
    entry.offset = Int32OrZero(Member(item, "spos"));
    entry.stored_size = Int32OrZero(Member(item, "assize"));
    entry.decoded_size = Int32OrZero(Member(item, "bsize"));
    entry.end = Int32OrZero(Member(item, "epos"));
    entry.text_offset = static_cast<int64_t>(item.getOffsetStart());
    directory.Add(std::move(entry));
  }
  return directory;
}

bool ReadDirectory(const Json::Value& header, int32_t* ziptype, Directory* directory) {
  const Json::Value& flow = Member(header, "flow");
  if (!ReadInt32(Member(Element(flow, 0), "ziptype"), ziptype)) {
    LogLine(kZipTypeInvalid);
    return false;
  }
  *directory = DirectoryFromFlow(flow);
  return true;
}

bool FitsBuffer(int64_t start, int64_t count, size_t length) {
  // The sum is taken in 64 bits, so 32-bit offsets and sizes cannot overflow it. An empty range
  // may start at length itself.
  return start >= 0 && count >= 0 && start + count <= static_cast<int64_t>(length);
}

bool FindStreamsStart(const uint8_t* bytes, size_t length, int64_t* start) {
  const size_t text = HeaderTextLength(bytes, length);
  if (text == length) {
    LogLine(kNoSeparator);
    return false;
  }
  *start = static_cast<int64_t>(text) + 1;
  return true;
}

// Both tests are needed. With length 100 and start 40, two entries of 35 bytes at offset 40 each
// end at 75 and fit, but back to back they need 110 and fail. A negative size, which would lower
// the sum, already fails its own entry's test.
bool DirectoryFitsBuffer(const Directory& directory, int64_t start, size_t length) {
  int64_t stored = 0;
  bool fits = true;
  for (const StreamEntry& entry : directory.entries()) {
    stored += entry.stored_size;
    fits = fits && FitsBuffer(entry.offset, entry.stored_size, length);
  }
  if (!fits || !FitsBuffer(start, stored, length)) {
    LogLine(kParseLengthException);
    return false;
  }
  return true;
}

bool DirectoryFitsFile(const Directory& directory, const uint8_t* bytes, size_t length) {
  int64_t start = 0;
  return FindStreamsStart(bytes, length, &start) && DirectoryFitsBuffer(directory, start, length);
}

}  // namespace bbkconv
