/*
 * Carries outcomes across the C interface: a CStatus made inside becomes an integer code plus, if
 * the caller supplied one, a filled bbk_error_t. Report is the common exit used by RunAtBoundary,
 * and ReportNull is a shortcut for null arguments that builds no std::string. The remaining
 * functions supply text for system errors and for the codes themselves.
 */
#include "capi/error.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace bbkconv {

int Report(const CStatus& status, bbk_error_t* error) {
  if (error != nullptr) {
    // The message is copied without allocating: it is also the path by
    // which BBK_ENOMEM is reported.
    error->code = status.code;
    error->stream_index = status.stream_index;
    error->file_offset = status.file_offset;
    // One byte is held back for the NUL: with a 256-byte message array, a text of 300 characters
    // would be cut to 255.
    const size_t length = std::min(status.message.size(), sizeof(error->message) - 1);
    std::memcpy(error->message, status.message.data(), length);
    error->message[length] = '\0';
  }
  return status.code;
}

int ReportNull(const char* name, bbk_error_t* error) {
  if (error != nullptr) {
    error->code = BBK_EINVAL;
    // -1 in both members says that no stream or file position is concerned.
    error->stream_index = -1;
    error->file_offset = -1;
    std::snprintf(error->message, sizeof(error->message), "%s is NULL", name);
  }
  return BBK_EINVAL;
}

std::string SystemReason(int code) {
  return std::error_code(code, std::generic_category()).message();
}

CStatus SystemError(const std::string& what, const std::string& path, int code) {
  return CStatus::Error(BBK_EIO, what + " " + path + ": " + SystemReason(code));
}

}  // namespace bbkconv

extern "C" BBK_API const char* bbk_code_string(int code) {
  // The results are string literals, so callers must not free them, and a code outside the list
  // still yields a text, not NULL.
  switch (code) {
    case BBK_OK: return "BBK_OK: success";
    case BBK_DONE: return "BBK_DONE: no record left";
    case BBK_STOPPED: return "BBK_STOPPED: stopped by the host";
    case BBK_EINVAL: return "BBK_EINVAL: invalid argument";
    case BBK_ENOMEM: return "BBK_ENOMEM: out of memory";
    case BBK_EIO: return "BBK_EIO: input/output error";
    case BBK_EFORMAT: return "BBK_EFORMAT: not a black-box file";
    case BBK_ECORRUPT: return "BBK_ECORRUPT: stream cannot be decoded";
    case BBK_ENOTFOUND: return "BBK_ENOTFOUND: no such stream";
    case BBK_EUNSUPPORTED: return "BBK_EUNSUPPORTED: storage type holds no BSON";
    case BBK_EINTERNAL: return "BBK_EINTERNAL: internal failure";
    default: return "unknown code";
  }
}
