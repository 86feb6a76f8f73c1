// bbk_file_replace_stream: one stream document put into an existing file
// through the container's stream merge, the one the legacy full writers use
// on a file that exists, after the checks that let it report why it fails.
#include <cerrno>
#include <cstdint>
#include <string>

#include <bson/bson.h>

#include "bbkconv/bbk.h"
#include "capi/error.h"
#include "capi/file_load.h"
#include "capi/write_settings.h"
#include "container/black_box_file.h"
#include "container/file_format.h"
#include "container/header_reader.h"
#include "platform/le_coding.h"
#include "writing/stream_compressor.h"

namespace bbkconv {
namespace {

// The empty BSON document is exactly 05 00 00 00 00, so nothing shorter can be one. The bound also
// keeps the read of the four-byte size word inside the buffer.
constexpr size_t kSmallestDocument = 5;  // the size word and the final NUL

// Compares with each accepted kind, so any other number a host passes gives false and never
// reaches the merge.
bool IsStreamKind(int32_t kind) {
  const StreamKind k = static_cast<StreamKind>(kind);
  return k == StreamKind::kBbk || k == StreamKind::kSv || k == StreamKind::kBwc;
}

bool IsCameraKind(int32_t kind) { return static_cast<StreamKind>(kind) == StreamKind::kBwc; }

// The size word names exactly the bytes given, and the last one ends the
// document.
bool IsWholeDocument(const uint8_t* bytes, size_t size) {
  // Must precede the reads below: with size 0, bytes[size - 1] would lie outside the buffer. The
  // upper bound is also what lets ReplaceStream and StoreAs narrow the size to 32 bits without
  // loss.
  if (size < kSmallestDocument || size > kMaxStreamDocumentSize) return false;
  // For example, 05 00 00 00 00 passes with size 5 but fails with size 6, because the word still
  // says 5.
  return DecodeFixedInt32(bytes) == static_cast<int64_t>(size) && bytes[size - 1] == 0;
}

// Looks at the arguments alone, so a bad call is refused before the file is loaded. The kind is
// checked first because the camera_id rule depends on it.
CStatus CheckArguments(int32_t kind, const std::string& camera_id, const uint8_t* bytes,
                       size_t size) {
  if (!IsStreamKind(kind)) {
    return CStatus::Error(BBK_EINVAL, "kind " + std::to_string(kind) +
                                          " is not a status, personnel or camera stream");
  }
  // Equal flags are the error: a camera kind with an empty id (true, true) or another kind with an
  // id (false, false). The two mixed pairs are the valid ones.
  if (IsCameraKind(kind) == camera_id.empty()) {
    return CStatus::Error(BBK_EINVAL, IsCameraKind(kind) ? "a camera stream needs a camera_id"
                                                         : "only a camera stream has a camera_id");
  }
  if (!IsWholeDocument(bytes, size)) {
    return CStatus::Error(BBK_EINVAL,
                          "the " + std::to_string(size) + " bytes are not one whole BSON document");
  }
  return CStatus::Ok();
}

// Kind and camera_id together identify a stream, since entries for different cameras share one
// kind. For the other kinds CheckArguments has made sure that camera_id is empty.
bool HasStream(const BlackBoxFile& file, int32_t kind, const std::string& camera_id) {
  for (const StreamEntry& entry : file.directory().entries()) {
    if (entry.kind == static_cast<StreamKind>(kind) && entry.camera_id == camera_id) return true;
  }
  return false;
}

// The version comes first because the last check searches the stream directory, which a 1.0.0 file
// does not have.
CStatus CheckTarget(const char* path, const BlackBoxFile& file, int32_t kind,
                    const std::string& camera_id) {
  if (file.version == kVersion100) {
    return CStatus::Error(BBK_EUNSUPPORTED,
                          std::string(path) + " is version 1.0.0, which has no stream directory");
  }
  if (file.ziptype != kStorageGzipBson && file.ziptype != kStorageRawBson) {
    return CStatus::Error(BBK_EUNSUPPORTED, std::string(path) + " has storage type " +
                                                std::to_string(file.ziptype) +
                                                "; only 4 and 5 take a document");
  }
  // A full directory refuses only a stream it does not list yet; replacing a listed one adds no
  // entry and goes through.
  if (!HasStream(file, kind, camera_id) && file.directory().IsFull()) {
    return CStatus::Error(BBK_EUNSUPPORTED, std::string(path) + " holds " +
                                                std::to_string(kMaxStreams) +
                                                " streams, the most a file holds");
  }
  return CStatus::Ok();
}

// The bytes the file stores for the document: a gzip member for storage
// type 5, the document itself for 4.
struct StoredStream {
  // Holds the gzip member that bytes points into for storage type 5. For type 4 it stays unused
  // and bytes borrows the caller's buffer, so both this struct and that buffer must last until the
  // merge returns.
  CompressedStream compressed;
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
};

CStatus StoreAs(int32_t ziptype, const Compression& choice, const uint8_t* bytes, size_t size,
                StoredStream* out) {
  // Describes the raw document first, and the gzip path overwrites both fields once compression
  // succeeds. After an error they still describe the uncompressed bytes, so the caller must not
  // store them.
  out->bytes = bytes;
  out->length = static_cast<uint32_t>(size);
  if (ziptype != kStorageGzipBson) return CStatus::Ok();
  bson_t view;
  // The view wraps the caller's bytes without copying them, so they must stay unchanged until the
  // compressor is done.
  if (!bson_init_static(&view, bytes, size)) {
    return CStatus::Error(BBK_EINVAL, "the bytes are not one whole BSON document");
  }
  CompressFailure failure = CompressFailure::kNone;
  if (!CompressStreamDocumentWith(&view, choice, &out->compressed, &failure)) {
    return failure == CompressFailure::kOutOfMemory
               ? CStatus::Error(BBK_ENOMEM, "out of memory")
               : CStatus::Error(BBK_EINTERNAL, "the compressor failed");
  }
  out->bytes = out->compressed.bytes.get();
  out->length = out->compressed.stored_length;
  return CStatus::Ok();
}

// Each step runs only while status is BBK_OK, so the first failure is the one reported and the
// merge starts only after every check passes. The file has to be loaded before StoreAs, because
// its storage type decides whether the document is compressed.
CStatus ReplaceStream(const char* path, int32_t kind, const std::string& camera_id,
                      const uint8_t* bytes, size_t size, const bbk_write_options_t* options) {
  Compression choice;
  CStatus status = TakeWriteOptions(options, &choice);
  if (status.code == BBK_OK) status = CheckArguments(kind, camera_id, bytes, size);
  BlackBoxFile file;
  if (status.code == BBK_OK) status = LoadBlackBoxFile(path, &file);
  if (status.code == BBK_OK) status = CheckTarget(path, file, kind, camera_id);
  StoredStream stored;
  if (status.code == BBK_OK) status = StoreAs(file.ziptype, choice, bytes, size, &stored);
  if (status.code != BBK_OK) return status;
  file.KeepOwnHeaderTexts();
  // Both lengths are at most the largest stream document's, below 2^31.
  if (!file.MergeStreamIntoFile(stored.bytes, static_cast<int32_t>(stored.length),
                                static_cast<int32_t>(size), path, static_cast<StreamKind>(kind),
                                camera_id)) {
    return CStatus::Error(
        BBK_EIO, std::string("cannot replace a stream of ") + path + ": " + SystemReason(errno));
  }
  return CStatus::Ok();
}

}  // namespace
}  // namespace bbkconv

// A null camera_id becomes the empty string, which CheckArguments requires for a status or
// personnel stream and refuses for a camera stream.
extern "C" BBK_API int bbk_file_replace_stream(const char* path, int32_t kind,
                                               const char* camera_id, const void* bytes,
                                               size_t size, const bbk_write_options_t* options,
                                               bbk_error_t* error) {
  if (path == nullptr) return bbkconv::ReportNull("path", error);
  if (bytes == nullptr) return bbkconv::ReportNull("bytes", error);
  return bbkconv::RunAtBoundary(error, [&] {
    return bbkconv::ReplaceStream(path, kind, camera_id != nullptr ? camera_id : "",
                                  static_cast<const uint8_t*>(bytes), size, options);
  });
}
