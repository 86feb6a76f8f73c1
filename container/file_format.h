// The black-box file layout, shared by the writer and the reader.
//
// file := header_text padding separator stream*
//   header_text: compact JSON ending in "\n"; never holds a NUL
//   padding:     NULs up to the header area, 360 + 120 * n bytes for n
//                streams (480 for one, 600 for two); none in version 1.0.0
//   separator:   one NUL byte
//   stream:      the stored bytes of one stream, back to back in directory
//                order, nothing after the last
// The directory versions name every stream in the header array "flow"
// ("assize", "bsize", "ziptype", "name", "spos", "epos", and "bwc" where
// written); version 1.0.0 has one stream, described by the top-level
// "assize" and "bsize", starting right after the first NUL of the file.
// A header text that does not fit the area grows it by steps of 120 bytes.
#ifndef BBKCONV_CONTAINER_FILE_FORMAT_H_
#define BBKCONV_CONTAINER_FILE_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace bbkconv {

// Frozen: stored files depend on these numbers.
constexpr size_t kHeaderAreaBase = 360;
constexpr size_t kHeaderAreaStep = 120;
constexpr uint8_t kSeparatorByte = 0;
constexpr int kMaxStreams = 20;
constexpr int kInputCount = 9;

constexpr size_t HeaderAreaForStreams(size_t stream_count) {
  return kHeaderAreaBase + kHeaderAreaStep * stream_count;
}
static_assert(HeaderAreaForStreams(1) == 480 && HeaderAreaForStreams(2) == 600,
              "one- and two-stream files have 480- and 600-byte header areas");

// The largest stream document the readers accept; writers refuse to store a
// larger one, so that every file they report as written reads back.
constexpr uint32_t kMaxStreamDocumentSize = 167788544;

// Stream kinds: the "name" of a directory entry. A file may store any other
// number, which is kept as it is; the one stream of a version 1.0.0 file has
// no name and reads as kUnnamed.
enum class StreamKind : int32_t {
  kUnnamed = 0,
  kBbk = 1,  // the status stream
  kSv = 2,   // the personnel stream
  kBwc = 3,  // a camera's stream, named by its camera id
};

// Storage types: the header's "ziptype".
constexpr int32_t kStorageRaw = 0;
constexpr int32_t kStorageRawWithNul = 1;
constexpr int32_t kStorageGzip = 2;
constexpr int32_t kStorageBase64Gzip = 3;
constexpr int32_t kStorageRawBson = 4;
constexpr int32_t kStorageGzipBson = 5;
constexpr int32_t kStorageBase64GzipBson = 6;

// True for the storage types a reader decodes (0 to 6).
constexpr bool IsKnownStorage(int32_t ziptype) {
  return ziptype >= kStorageRaw && ziptype <= kStorageBase64GzipBson;
}
// True for the storage types whose streams hold BSON documents (4, 5, 6).
constexpr bool IsBsonStorage(int32_t ziptype) {
  return ziptype >= kStorageRawBson && ziptype <= kStorageBase64GzipBson;
}
// True for the storage types whose streams are stored as they are (0, 1, 4).
constexpr bool IsRawStorage(int32_t ziptype) {
  return ziptype == kStorageRaw || ziptype == kStorageRawWithNul || ziptype == kStorageRawBson;
}
// True for the storage types whose streams are gzip members, stored directly
// or in base64 text (2, 3, 5, 6).
constexpr bool IsGzipStorage(int32_t ziptype) {
  return IsKnownStorage(ziptype) && !IsRawStorage(ziptype);
}
// True for the storage types whose gzip members are stored in base64 text (3, 6).
constexpr bool IsBase64Storage(int32_t ziptype) {
  return ziptype == kStorageBase64Gzip || ziptype == kStorageBase64GzipBson;
}

// Format versions.
constexpr char kVersion100[] = "1.0.0";
constexpr char kVersion101[] = "1.0.1";
constexpr char kVersion102[] = "1.0.2";
constexpr char kVersion110[] = "1.1.0";

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_FILE_FORMAT_H_
