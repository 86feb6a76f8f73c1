// The system's last-error code, as shown in some log lines: the errno left
// by the failing call.
#ifndef BBKCONV_PLATFORM_LAST_ERROR_H_
#define BBKCONV_PLATFORM_LAST_ERROR_H_

#include <cerrno>

namespace bbkconv {

inline int LastErrorCode() { return errno; }

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_LAST_ERROR_H_
