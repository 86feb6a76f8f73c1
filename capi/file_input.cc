/*
 * Reads a whole file into memory in two steps, opening with measuring and then reading;
 * ReadFileImage joins them with a size check in between, so no buffer is allocated for a length it
 * refuses.
 */
#include "capi/file_input.h"

#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <string>

namespace bbkconv {

CStatus OpenInput(const char* path, File* input, int64_t* length) {
  // A directory opens for reading, and its length says nothing.
  struct stat status;
  // A failed stat is not reported here: it falls through, and the open below fails with its own
  // errno.
  if (stat(path, &status) == 0 && S_ISDIR(status.st_mode)) {
    return SystemError("cannot open", path, EISDIR);
  }
  if (!input->OpenForReading(path)) return SystemError("cannot open", path, errno);
  *length = input->Length();
  if (*length < 0) return SystemError("cannot read", path, errno);
  return CStatus::Ok();
}

CStatus ReadInput(const char* path, File* input, int64_t length, std::vector<uint8_t>* bytes) {
  bytes->resize(static_cast<size_t>(length));
  if (input->ReadAll(bytes->data(), bytes->size()) != bytes->size()) {
    return SystemError("cannot read", path, errno);
  }
  return CStatus::Ok();
}

CStatus ReadFileImage(const char* path, std::vector<uint8_t>* bytes) {
  File input;
  int64_t length = 0;
  CStatus status = OpenInput(path, &input, &length);
  if (status.code != BBK_OK) return status;
  // The upper bound lets callers narrow the size to int32_t without loss: 2147483647 bytes pass,
  // 2147483648 do not.
  if (length <= 0 || length > std::numeric_limits<int32_t>::max()) {
    return CStatus::Error(BBK_EFORMAT, std::string(path) + " holds " + std::to_string(length) +
                                           " bytes, no black-box file's size");
  }
  return ReadInput(path, &input, length, bytes);
}

}  // namespace bbkconv
