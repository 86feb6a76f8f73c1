// The exports that save data the host received ready-made: a whole file
// image, one stream wrapped into a new file, and a personnel stream (ready,
// or built from the pinfo JSON) added to an existing file.
#include <bson/bson.h>
#include <json/value.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bbkconv/save_exports.h"
#include "container/black_box_file.h"
#include "container/header_reader.h"
#include "document/document_buffer.h"
#include "platform/export_guard.h"
#include "platform/file_replacement.h"
#include "platform/last_error.h"
#include "platform/log_line.h"
#include "records/fixed_text.h"
#include "records/pinfo_json.h"
#include "writing/header_from_stream.h"
#include "writing/pinfo_from_json.h"
#include "writing/stream_compressor.h"
#include "writing/write_steps.h"

namespace bbkconv {
namespace {

constexpr char kOpenSaveFileFailed[] = "Open save file failed, err = ";
constexpr char kWriteSaveFileFailed[] = "Write save file failed, err = ";
constexpr char kSaveOpenFailed[] = "SaveBsonFile open file failed! err = ";
constexpr char kSaveWriteFailed[] = "SaveBsonFile write file failed! err = ";
constexpr char kAddStreamFailed[] = "SaveBsonFile add stream failed! ";
constexpr char kDefaultDate[] = "2014-14-04 07:07:07";
constexpr int32_t kAddStreamMode = 1;

// A recorder's file name: "blackbox" and 39 more characters, with the time
// keys of its first and last data as six digits at offsets 29 and 36.
constexpr char kRecorderNameMarker[] = "blackbox";
constexpr size_t kRecorderNameLength = 47;
constexpr size_t kStartKeyOffset = 29;
constexpr size_t kEndKeyOffset = 36;
constexpr size_t kKeyDigits = 6;
static_assert(kEndKeyOffset + kKeyDigits <= kRecorderNameLength, "both keys lie in the name");

bool IsUsableText(const char* text) { return text != nullptr && text[0] != '\0'; }

// The name counts only after the first character of the path, and only
// when it runs exactly to the path's end.
bool FindRecorderName(const std::string& path, size_t* start) {
  const size_t found = path.find(kRecorderNameMarker);
  if (found == std::string::npos || found == 0) return false;
  if (path.size() - found != kRecorderNameLength) return false;
  *start = found;
  return true;
}

int32_t KeyDigitsAt(const std::string& path, size_t offset) {
  return std::atoi(path.substr(offset, kKeyDigits).c_str());
}

// The image goes into a new version of the file, put in place only when
// stored whole.
bool SaveFileImage(const uint8_t* data, int32_t length, const char* path) {
  FileReplacement output;
  if (!output.Create(path)) {
    LogLine(kOpenSaveFileFailed, LastErrorCode());
    return false;
  }
  const size_t size = static_cast<size_t>(length);
  if (output.file()->WriteAll(data, size) != size || !output.Commit()) {
    LogLine(kWriteSaveFileFailed, LastErrorCode());
    return false;
  }
  return true;
}

bool SaveSingleStream(const uint8_t* stream, int32_t length, const char* terid, const char* date,
                      uint32_t decoded_size, bool compressed, const char* path) {
  BlackBoxFile file;
  file.version = kVersion101;
  file.terid = TextOrEmpty(terid);
  file.ziptype = compressed ? kStorageGzipBson : kStorageRawBson;
  file.date = date != nullptr ? date : kDefaultDate;
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  const StreamHeader header = HeaderFromStream(stream, length, compressed, decoded_size, &info);
  if (header == StreamHeader::kNoMemory) return false;
  if (header == StreamHeader::kRead) {
    file.version = kVersion102;
    SetHeaderTexts(info, &file);
    const std::string name = path;
    size_t start = 0;
    if (FindRecorderName(name, &start)) {
      file.st = KeyDigitsAt(name, start + kStartKeyOffset);
      file.et = KeyDigitsAt(name, start + kEndKeyOffset);
    }
  }
  if (!file.OpenForWrite(path)) {
    LogLine(kSaveOpenFailed, LastErrorCode());
    return false;
  }
  // The stream is stored byte for byte, never re-encoded.
  if (!file.FinishSingle(stream, static_cast<uint32_t>(length), decoded_size, std::string()) ||
      !file.Close()) {
    LogLine(kSaveWriteFailed, LastErrorCode());
    return false;
  }
  return true;
}

// The bytes an SV stream adds to a file.
struct AddedStream {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  uint32_t size = 0;
};

// The pinfo document in the form the file's storage type states; false for
// a storage type in which it cannot be stored.
bool PinfoDocumentAs(int32_t ziptype, const bson_t* document, const CompressedStream& compressed,
                     AddedStream* out) {
  if (ziptype == kStorageGzipBson) {
    *out = AddedStream{compressed.bytes.get(), compressed.stored_length, compressed.decoded_size};
    return true;
  }
  if (ziptype == kStorageRawBson) {
    *out = AddedStream{bson_get_data(document), document->len, document->len};
    return true;
  }
  return false;
}

// The old file stays under its name, untouched, until the new content is
// complete beside it and renamed into its place.
bool RewriteWithSvStream(const char* path, const AddedStream& ready, bool is_stream,
                         const bson_t* document, const CompressedStream& compressed) {
  BlackBoxFile file;
  if (!file.LoadForAppend(path)) return false;
  file.KeepOwnHeaderTexts();
  AddedStream added = ready;
  if (!is_stream && !PinfoDocumentAs(file.ziptype, document, compressed, &added)) return false;
  FileReplacement replacement;
  if (!replacement.Create(path)) return false;
  if (!file.AppendStreamTo(replacement.file(), added.bytes, added.length, added.size,
                           StreamKind::kSv)) {
    return false;
  }
  return replacement.Commit();
}

// Everything that can fail without the file is done before it is touched;
// a failure from then on leaves the file as it was and says so in one line.
bool AddSvStream(const uint8_t* data, int32_t length, uint32_t decoded_size, bool is_stream,
                 const char* path) {
  DocumentBuffer document;
  bson_t view;
  const bson_t* pinfo = nullptr;
  CompressedStream compressed;
  if (!is_stream) {
    Json::Value root;
    if (!ParsePinfoJson(reinterpret_cast<const char*>(data), &root)) return false;
    if (!PinfoFromJson(root, &document)) return false;
    pinfo = FinishAsBson(&document, &view);
    if (!CompressStreamDocument(pinfo, &compressed)) return false;
  }
  const AddedStream ready{data, static_cast<uint32_t>(length), decoded_size};
  if (!RewriteWithSvStream(path, ready, is_stream, pinfo, compressed)) {
    LogLine(kAddStreamFailed, path);
    return false;
  }
  return true;
}

}  // namespace
}  // namespace bbkconv

using bbkconv::GuardExport;

BBKCONV_API bool SaveJsonFileBuffToBsonFile(const uint8_t* data, int32_t length, const char* path) {
  if (data == nullptr || path == nullptr || length < 0) return false;
  return GuardExport(false, [&] { return bbkconv::SaveFileImage(data, length, path); });
}

BBKCONV_API bool SaveJsonBuffToBsonFile(const uint8_t* stream, int32_t length, const char* terid,
                                        const char* date, uint32_t decodedSize, uint8_t compressed,
                                        const char* path) {
  if (!bbkconv::IsUsableText(path) || stream == nullptr || length <= 0) return false;
  return GuardExport(false, [&] {
    return bbkconv::SaveSingleStream(stream, length, terid, date, decodedSize, compressed != 0,
                                     path);
  });
}

BBKCONV_API bool SaveJsonBuffToBsonFileEx(const uint8_t* data, int32_t length, int32_t, int32_t,
                                          uint32_t decodedSize, uint8_t isStream, const char* path,
                                          int32_t mode) {
  if (mode != bbkconv::kAddStreamMode || !bbkconv::IsUsableText(path) || data == nullptr) {
    return false;
  }
  if (isStream != 0 && length < 0) return false;
  return GuardExport(
      false, [&] { return bbkconv::AddSvStream(data, length, decodedSize, isStream != 0, path); });
}
