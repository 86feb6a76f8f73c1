// What an open file handle answers: its header, its stream directory and a
// stream's decompressed bytes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "bbkconv/bbk.h"
#include "capi/error.h"
#include "capi/file_handle.h"
#include "container/file_format.h"

namespace bbkconv {
namespace {

bool IsStreamIndex(const BlackBoxFile& file, int32_t index) {
  return file.directory().Holds(index);
}

// With 3 streams and index 3 the text reads "stream index 3 is not 0 to 2".
CStatus NoSuchStream(const BlackBoxFile& file, int32_t index) {
  return CStatus::Error(BBK_EINVAL, "stream index " + std::to_string(index) + " is not 0 to " +
                                        std::to_string(file.directory().count() - 1));
}

// Lends its strings instead of copying them: each pointer is the c_str() of a string the handle
// owns, so the host must not free it or use it after bbk_file_close.
void FillHeader(const BlackBoxFile& file, bbk_header_t* out) {
  std::memset(out, 0, sizeof(*out));
  out->format_version = file.version.c_str();
  out->date = file.date.c_str();
  out->terminal_id = file.terid.c_str();
  out->device_cmp = file.cmp.c_str();
  out->device_lce = file.lce.c_str();
  out->device_dbv = file.dbv.c_str();
  out->device_dmcu = file.dmcu.c_str();
  // The loop below writes kInputCount names, so an input_names array of another length has to stop
  // the build rather than be overrun or left partly null.
  static_assert(sizeof(out->input_names) / sizeof(out->input_names[0]) == kInputCount,
                "one name per input");
  for (int i = 0; i < kInputCount; ++i) out->input_names[i] = file.io[i].c_str();
  out->start_time_key = file.st;
  out->end_time_key = file.et;
  out->stream_count = file.directory().count();
}

// REQUIRES: IsStreamIndex(file, index); nothing here tests the index again. The camera_id pointer
// is borrowed from the handle, as the strings in FillHeader are.
void FillStreamInfo(const BlackBoxFile& file, int32_t index, bbk_stream_info_t* out) {
  std::memset(out, 0, sizeof(*out));
  out->kind = static_cast<int32_t>(file.directory().entry(index).kind);
  // The storage type belongs to the file, not to the entry, so each stream of a file reports the
  // same one.
  out->storage_type = file.ziptype;
  out->camera_id = file.directory().entry(index).camera_id.c_str();
  out->file_offset = file.directory().entry(index).offset;
  out->stored_size = file.directory().entry(index).stored_size;
  out->decoded_size = file.directory().entry(index).decoded_size;
}

// Writes *out_bytes and *out_size only after the decoding has succeeded, so on an error both keep
// what the caller had in them.
CStatus ReadStream(const BlackBoxFile& file, int32_t index, uint8_t** out_bytes, size_t* out_size) {
  if (!IsStreamIndex(file, index)) return NoSuchStream(file, index);
  // Decoded straight into memory the host frees with bbk_free: a day's
  // stream is never copied.
  MallocedBytes decoded;
  int32_t length = 0;
  if (!file.ExtractStreamMallocedFast(index, &decoded, &length)) {
    const StreamEntry& entry = file.directory().entry(index);
    // The index and offset go into the error as values besides the text, which reads for example
    // "stream 2 (500 bytes at offset 4096) cannot be decoded to its declared 2000 bytes".
    return CStatus::Error(
        BBK_ECORRUPT,
        "stream " + std::to_string(index) + " (" + std::to_string(entry.stored_size) +
            " bytes at offset " + std::to_string(entry.offset) +
            ") cannot be decoded to its declared " + std::to_string(entry.decoded_size) + " bytes",
        index, entry.offset);
  }
  *out_bytes = decoded.release();
  *out_size = static_cast<size_t>(length);
  return CStatus::Ok();
}

}  // namespace
}  // namespace bbkconv

using bbkconv::CStatus;

extern "C" BBK_API int bbk_file_header(const bbk_file_t* file, bbk_header_t* out,
                                       bbk_error_t* error) {
  // The null checks come before RunAtBoundary, so the lambda can dereference both pointers.
  if (file == nullptr) return bbkconv::ReportNull("file", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    bbkconv::FillHeader(file->container, out);
    return CStatus::Ok();
  });
}

extern "C" BBK_API int bbk_file_stream_info(const bbk_file_t* file, int32_t index,
                                            bbk_stream_info_t* out, bbk_error_t* error) {
  if (file == nullptr) return bbkconv::ReportNull("file", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    // Checked before FillStreamInfo clears the struct, so a bad index leaves the host's *out
    // untouched.
    if (!bbkconv::IsStreamIndex(file->container, index)) {
      return bbkconv::NoSuchStream(file->container, index);
    }
    bbkconv::FillStreamInfo(file->container, index, out);
    return CStatus::Ok();
  });
}

// On success the buffer passes to the host, which must release it with bbk_free; it does not
// depend on the handle staying open.
extern "C" BBK_API int bbk_file_read_stream(const bbk_file_t* file, int32_t index,
                                            uint8_t** out_bytes, size_t* out_size,
                                            bbk_error_t* error) {
  if (file == nullptr) return bbkconv::ReportNull("file", error);
  if (out_bytes == nullptr) return bbkconv::ReportNull("out_bytes", error);
  if (out_size == nullptr) return bbkconv::ReportNull("out_size", error);
  return bbkconv::RunAtBoundary(
      error, [&] { return bbkconv::ReadStream(file->container, index, out_bytes, out_size); });
}
