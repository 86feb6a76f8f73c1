#include "capi/file_load.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "capi/file_input.h"
#include "platform/file.h"

namespace bbkconv {

CStatus LoadBlackBoxFile(const char* path, BlackBoxFile* file) {
  File input;
  int64_t length = 0;
  CStatus status = OpenInput(path, &input, &length);
  if (status.code != BBK_OK) return status;
  // The container indexes a file with signed 32-bit positions.
  if (length <= 0 || length > std::numeric_limits<int32_t>::max()) {
    return CStatus::Error(BBK_EFORMAT, std::string(path) + " holds " + std::to_string(length) +
                                           " bytes, no black-box file's size");
  }
  std::vector<uint8_t> bytes;
  status = ReadInput(path, &input, length, &bytes);
  if (status.code != BBK_OK) return status;
  if (!file->ParseHeader(bytes.data(), static_cast<int32_t>(bytes.size()))) {
    return CStatus::Error(BBK_EFORMAT,
                          std::string(path) + " is not a black-box file, or a truncated one");
  }
  return CStatus::Ok();
}

}  // namespace bbkconv
