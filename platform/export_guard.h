// The boundary between the exports and the host: no exception crosses it.
#ifndef BBKCONV_PLATFORM_EXPORT_GUARD_H_
#define BBKCONV_PLATFORM_EXPORT_GUARD_H_

#include <new>

#include "platform/log_line.h"

namespace bbkconv {

constexpr char kGuardMemoryNotEnough[] = "Memory not enough!";
constexpr char kGuardInternalFailure[] = "Internal failure!";

// Runs body and returns its result; a failed allocation anywhere inside
// gives "Memory not enough!" and any other exception "Internal failure!",
// each with the result failed_result. Output files opened by body stay as
// body left them: empty, since writers write only when everything is ready.
template <typename Result, typename Body>
Result GuardExport(Result failed_result, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    LogLine(kGuardMemoryNotEnough);
  } catch (...) {
    LogLine(kGuardInternalFailure);
  }
  return failed_result;
}

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_EXPORT_GUARD_H_
