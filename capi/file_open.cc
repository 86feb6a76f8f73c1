// Opening and closing file handles: a file read whole from a path, or an
// image in the host's memory, parsed by the container.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "capi/error.h"
#include "capi/file_handle.h"
#include "capi/file_input.h"
#include "platform/file.h"

namespace bbkconv {
namespace {

// The container indexes a file with signed 32-bit positions.
constexpr size_t kMaxImageSize = static_cast<size_t>(std::numeric_limits<int32_t>::max());

bool IsImageSize(size_t size) { return size > 0 && size <= kMaxImageSize; }
bool IsImageMode(int mode) { return mode == BBK_IMAGE_BORROW || mode == BBK_IMAGE_COPY; }

// The container keeps its own copy of the bytes, so a borrowed image is
// copied too; the host's promise only allows reading it in place.
CStatus Parse(const uint8_t* bytes, size_t size, std::unique_ptr<bbk_file_t>* out) {
  auto handle = std::make_unique<bbk_file_t>();
  if (handle->container.ParseHeader(bytes, static_cast<int32_t>(size))) {
    *out = std::move(handle);
    return CStatus::Ok();
  }
  if (std::memchr(bytes, 0, size) == nullptr) {
    return CStatus::Error(BBK_EFORMAT, "not a black-box file: no NUL byte ends the header text");
  }
  return CStatus::Error(BBK_EFORMAT,
                        "not a black-box file, or a truncated one: the header cannot be read, "
                        "or its stream directory names bytes past the end of the file's " +
                            std::to_string(size) + " bytes");
}

}  // namespace
}  // namespace bbkconv

using bbkconv::CStatus;

extern "C" BBK_API int bbk_file_open(const char* path, bbk_file_t** out, bbk_error_t* error) {
  if (path == nullptr) return bbkconv::ReportNull("path", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    std::vector<uint8_t> bytes;
    CStatus status = bbkconv::ReadFileImage(path, &bytes);
    if (status.code != BBK_OK) return status;
    std::unique_ptr<bbk_file_t> handle;
    status = bbkconv::Parse(bytes.data(), bytes.size(), &handle);
    if (status.code == BBK_OK) *out = handle.release();
    return status;
  });
}

extern "C" BBK_API int bbk_file_open_image(const void* bytes, size_t size, int mode,
                                           bbk_file_t** out, bbk_error_t* error) {
  if (bytes == nullptr) return bbkconv::ReportNull("bytes", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    if (!bbkconv::IsImageSize(size)) {
      return CStatus::Error(BBK_EINVAL, "size " + std::to_string(size) + " is not 1 to 2^31 - 1");
    }
    if (!bbkconv::IsImageMode(mode)) {
      return CStatus::Error(BBK_EINVAL,
                            "mode " + std::to_string(mode) + " is not a bbk_image_mode_t");
    }
    std::unique_ptr<bbk_file_t> handle;
    CStatus status = bbkconv::Parse(static_cast<const uint8_t*>(bytes), size, &handle);
    if (status.code == BBK_OK) *out = handle.release();
    return status;
  });
}

extern "C" BBK_API void bbk_file_close(bbk_file_t* file) { delete file; }
