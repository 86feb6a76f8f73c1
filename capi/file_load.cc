#include "capi/file_load.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "capi/write_settings.h"
#include "platform/file.h"

namespace bbkconv {

CStatus LoadBlackBoxFile(const char* path, BlackBoxFile* file) {
  File input;
  if (!input.OpenForReading(path)) {
    return CStatus::Error(BBK_EIO, std::string("cannot open ") + path + ": " +
                                       SystemReason(errno));
  }
  // The container indexes a file with signed 32-bit positions.
  const int64_t length = input.Length();
  if (length <= 0 || length > std::numeric_limits<int32_t>::max()) {
    return CStatus::Error(BBK_EFORMAT, std::string(path) + " holds " + std::to_string(length) +
                                           " bytes, no black-box file's size");
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (input.ReadAll(bytes.data(), bytes.size()) != bytes.size()) {
    return CStatus::Error(BBK_EIO, std::string("cannot read ") + path + ": " +
                                       SystemReason(errno));
  }
  if (!file->ParseHeader(bytes.data(), static_cast<int32_t>(bytes.size()))) {
    return CStatus::Error(BBK_EFORMAT,
                          std::string(path) + " is not a black-box file, or a truncated one");
  }
  return CStatus::Ok();
}

}  // namespace bbkconv
