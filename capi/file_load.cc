/*
 * Turns a path into a parsed BlackBoxFile, passing read errors on unchanged and parsing only an
 * image that arrived whole.
 */
#include "capi/file_load.h"

#include <cstdint>
#include <string>
#include <vector>

#include "capi/file_input.h"

namespace bbkconv {

CStatus LoadBlackBoxFile(const char* path, BlackBoxFile* file) {
  std::vector<uint8_t> bytes;
  const CStatus status = ReadFileImage(path, &bytes);
  if (status.code != BBK_OK) return status;
  // The cast is exact because ReadFileImage refuses larger sizes.
  if (!file->ParseHeader(bytes.data(), static_cast<int32_t>(bytes.size()))) {
    return CStatus::Error(BBK_EFORMAT,
                          std::string(path) + " is not a black-box file, or a truncated one");
  }
  return CStatus::Ok();
}

}  // namespace bbkconv
