// The C interface's error values: a code with its stream, offset and
// message, and the one boundary through which every C function runs so that
// no exception reaches the host.
#ifndef BBKCONV_CAPI_ERROR_H_
#define BBKCONV_CAPI_ERROR_H_

#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "bbkconv/bbk.h"

namespace bbkconv {

// An outcome inside the C interface: a bbk_code_t with what it concerns.
struct CStatus {
  int code = BBK_OK;
  int32_t stream_index = -1;
  int64_t file_offset = -1;
  std::string message;

  static CStatus Ok() { return CStatus(); }
  // A documented non-error code (BBK_DONE, BBK_STOPPED) without a message.
  static CStatus Code(int code) { return CStatus{code, -1, -1, std::string()}; }
  static CStatus Error(int code, std::string message, int32_t stream_index = -1,
                       int64_t file_offset = -1) {
    return CStatus{code, stream_index, file_offset, std::move(message)};
  }
};

// Writes status into *error when error is not null, the message cut to fit
// with its NUL. Returns status.code.
int Report(const CStatus& status, bbk_error_t* error);

// Reports a null argument: BBK_EINVAL with "<name> is NULL".
int ReportNull(const char* name, bbk_error_t* error);

// The system's text for an errno value.
std::string SystemReason(int code);

// BBK_EIO with "<what> <path>: <the system's reason for code>".
CStatus SystemError(const std::string& what, const std::string& path, int code);

// Runs body, a callable returning CStatus, and reports its outcome; a failed
// allocation becomes BBK_ENOMEM and any other exception BBK_EINTERNAL.
template <typename Body>
int RunAtBoundary(bbk_error_t* error, Body&& body) noexcept {
  try {
    return Report(body(), error);
  } catch (const std::bad_alloc&) {
    return Report(CStatus::Error(BBK_ENOMEM, "out of memory"), error);
  } catch (...) {
    return Report(CStatus::Error(BBK_EINTERNAL, "internal failure"), error);
  }
}

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_ERROR_H_
