// The boundary between the exports and the host: no exception crosses it.
#ifndef BBKCONV_PLATFORM_EXPORT_GUARD_H_
#define BBKCONV_PLATFORM_EXPORT_GUARD_H_

#include <new>
#include <string>

#include "platform/debug_output.h"
#include "platform/log_line.h"

namespace bbkconv {

constexpr char kGuardMemoryNotEnough[] = "Memory not enough!";
constexpr char kGuardInternalFailure[] = "Internal failure!";

// The guard's lines, formatted when the library loads: emitting them takes
// no memory, which is what may have run out.
inline const std::string kGuardMemoryNotEnoughLine = FormatLogLine(kGuardMemoryNotEnough);
inline const std::string kGuardInternalFailureLine = FormatLogLine(kGuardInternalFailure);

// Runs body and returns its result; a failed allocation anywhere inside
// (std::bad_alloc, from the library's own containers or the host's vectors)
// gives "Memory not enough!" and any other exception "Internal failure!",
// each with the result failed_result. A file that body was writing is
// discarded when its replacement goes out of scope, so nothing half-written
// stays.
template <typename Result, typename Body>
Result GuardExport(Result failed_result, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    EmitDebugOutput(kGuardMemoryNotEnoughLine);
  } catch (...) {
    EmitDebugOutput(kGuardInternalFailureLine);
  }
  return failed_result;
}

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_EXPORT_GUARD_H_
