/*
 * Turns raw crash facts into the short texts of a report, using only arithmetic and SafeText
 * buffers and keeping no state between calls. CivilFromSeconds yields the calendar fields that
 * FormatReportBaseName packs into a name and AppendClockText spells out for reading.
 * IsStackOverflowFault gives the kind of verdict that NameFatalSignal expects as stack_overflow,
 * and NameFatalSignal hands SIGFPE on to NameFloatingPointSignal.
 */
#include "crash/report_text.h"

#include <signal.h>

#include "platform/civil_date.h"

namespace bbkconv {
namespace {

// These values are the Windows exception codes of the same names, so a Linux signal is reported
// under a Windows counterpart.
constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kStackOverflow = 0xC00000FD;
constexpr uint32_t kIllegalInstruction = 0xC000001D;
constexpr uint32_t kPrivInstruction = 0xC0000096;
constexpr uint32_t kIntDivideByZero = 0xC0000094;
constexpr uint32_t kIntOverflow = 0xC0000095;
constexpr uint32_t kFltDivideByZero = 0xC000008E;
constexpr uint32_t kFltOverflow = 0xC0000091;
constexpr uint32_t kFltUnderflow = 0xC0000093;
constexpr uint32_t kFltInexactResult = 0xC000008F;
constexpr uint32_t kFltInvalidOperation = 0xC0000090;
constexpr uint32_t kArrayBoundsExceeded = 0xC000008C;
constexpr uint32_t kBreakpoint = 0x80000003;
constexpr uint32_t kSingleStep = 0x80000004;

ExceptionCodeName NameFloatingPointSignal(int signal_code) {
  switch (signal_code) {
    case FPE_INTOVF: return {kIntOverflow, "INT_OVERFLOW"};
    case FPE_FLTDIV: return {kFltDivideByZero, "FLT_DIVIDE_BY_ZERO"};
    case FPE_FLTOVF: return {kFltOverflow, "FLT_OVERFLOW"};
    case FPE_FLTUND: return {kFltUnderflow, "FLT_UNDERFLOW"};
    case FPE_FLTRES: return {kFltInexactResult, "FLT_INEXACT_RESULT"};
    case FPE_FLTINV: return {kFltInvalidOperation, "FLT_INVALID_OPERATION"};
    case FPE_FLTSUB: return {kArrayBoundsExceeded, "ARRAY_BOUNDS_EXCEEDED"};
    // FPE_INTDIV lands here, and so does any code without a case above.
    default: return {kIntDivideByZero, "INT_DIVIDE_BY_ZERO"};
  }
}

}  // namespace

CivilTime CivilFromSeconds(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Division truncates toward zero, so a time before 1970 can leave a negative rest; borrowing a
  // day brings it into 0 to 86399. For -1, day 0 and rest -1 become day -1 and 86399, which is
  // 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const CivilDate date = CivilFromDays(days);
  CivilTime time;
  time.day = date.day;
  time.month = date.month;
  time.year = static_cast<int>(date.year);
  time.hour = static_cast<int>(rest / 3600);
  time.minute = static_cast<int>(rest % 3600 / 60);
  time.second = static_cast<int>(rest % 60);
  return time;
}

std::size_t ReportStemLength(const char* exe_path) {
  const std::size_t length = SafeLength(exe_path);
  // The first character is never examined, and an empty path gives 0. In "/opt/tool.bin" the dot
  // is at index 9, so the stem is the 9 characters "/opt/tool".
  for (std::size_t i = length; i > 1; --i) {
    if (exe_path[i - 1] == '.') return i - 1;
  }
  return length;
}

bool FormatReportBaseName(const char* exe_path, const CivilTime& time, int64_t thread_id,
                          SafeText* out) {
  // SafeText cuts silently, so the buffer has room for one character more than allowed: a name
  // that is too long reaches 260 and fails the size check below.
  char name[kMaxBaseNameLength + 2];
  SafeText text(name, sizeof(name));
  text.Append(exe_path, ReportStemLength(exe_path));
  text.AppendChar('_');
  text.AppendDecimalPadded(static_cast<uint64_t>(time.year), 4);
  text.AppendDecimalPadded(static_cast<uint64_t>(time.month), 2);
  text.AppendDecimalPadded(static_cast<uint64_t>(time.day), 2);
  text.AppendDecimalPadded(static_cast<uint64_t>(time.hour), 2);
  text.AppendDecimalPadded(static_cast<uint64_t>(time.minute), 2);
  text.AppendDecimalPadded(static_cast<uint64_t>(time.second), 2);
  text.AppendChar('_');
  text.AppendSignedDecimal(thread_id);
  if (text.size() > kMaxBaseNameLength) return false;
  out->Append(text.data(), text.size());
  return true;
}

void AppendClockText(const CivilTime& time, SafeText* out) {
  out->AppendDecimalPadded(static_cast<uint64_t>(time.year), 4);
  out->AppendChar('-');
  out->AppendDecimalPadded(static_cast<uint64_t>(time.month), 2);
  out->AppendChar('-');
  out->AppendDecimalPadded(static_cast<uint64_t>(time.day), 2);
  out->AppendChar(' ');
  out->AppendDecimalPadded(static_cast<uint64_t>(time.hour), 2);
  out->AppendChar(':');
  out->AppendDecimalPadded(static_cast<uint64_t>(time.minute), 2);
  out->AppendChar(':');
  out->AppendDecimalPadded(static_cast<uint64_t>(time.second), 2);
}

bool IsStackOverflowFault(uint64_t fault_address, uint64_t stack_pointer) {
  // Adding the reach on either side avoids an unsigned subtraction that would wrap for small
  // addresses. A null fault address gives 65536, far below a usual stack pointer, so it stays an
  // access violation.
  return fault_address + kStackOverflowReach >= stack_pointer &&
         fault_address <= stack_pointer + kStackOverflowReach;
}

ExceptionCodeName NameFatalSignal(int signal_number, int signal_code, bool stack_overflow) {
  switch (signal_number) {
    case SIGSEGV:
      if (stack_overflow) return {kStackOverflow, "STACK_OVERFLOW"};
      return {kAccessViolation, "ACCESS_VIOLATION"};
    case SIGBUS: return {kAccessViolation, "ACCESS_VIOLATION"};
    case SIGFPE: return NameFloatingPointSignal(signal_code);
    case SIGILL:
      if (signal_code == ILL_PRVOPC) return {kPrivInstruction, "PRIV_INSTRUCTION"};
      return {kIllegalInstruction, "ILLEGAL_INSTRUCTION"};
    case SIGTRAP:
      if (signal_code == TRAP_TRACE) return {kSingleStep, "SINGLE_STEP"};
      return {kBreakpoint, "BREAKPOINT"};
    // Any signal without a case above is also named SIGABRT, so a newly handled signal needs its
    // own case.
    case SIGABRT:
    default: return {static_cast<uint32_t>(signal_number), "SIGABRT"};
  }
}

}  // namespace bbkconv
