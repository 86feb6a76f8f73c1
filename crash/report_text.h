// The small texts of a crash report: the report's base name, the local time,
// and the code and name that stand for the fatal signal. All functions are
// async-signal-safe.
#ifndef BBKCONV_CRASH_REPORT_TEXT_H_
#define BBKCONV_CRASH_REPORT_TEXT_H_

#include <cstddef>
#include <cstdint>

#include "crash/safe_text.h"

namespace bbkconv {

// The name buffer holds at most this many characters of a base name.
constexpr std::size_t kMaxBaseNameLength = 259;

struct CivilTime {
  int year;
  int month;
  int day;
  int hour;
  int minute;
  int second;
};

// Breaks seconds since 1970-01-01 00:00:00 (already shifted to local time)
// into calendar fields.
CivilTime CivilFromSeconds(int64_t seconds);

// Length of the stem of an executable path: the path cut at its last ".",
// unless that "." is the path's first character (then the whole path).
std::size_t ReportStemLength(const char* exe_path);

// Writes stem "_" YYYYMMDDhhmmss "_" thread id into out.
// Returns false, leaving no name, when it would be longer than
// kMaxBaseNameLength characters.
bool FormatReportBaseName(const char* exe_path, const CivilTime& time, int64_t thread_id,
                          SafeText* out);

// "YYYY-MM-DD hh:mm:ss".
void AppendClockText(const CivilTime& time, SafeText* out);

// How a fatal signal is named in the report: the exception code and its name.
struct ExceptionCodeName {
  uint32_t code;
  const char* name;
};

// True when a SIGSEGV at fault_address means the thread ran off the end of
// its stack: the address lies within kStackOverflowReach of the stack pointer.
constexpr uint64_t kStackOverflowReach = 64 * 1024;
bool IsStackOverflowFault(uint64_t fault_address, uint64_t stack_pointer);

// REQUIRES: signal_number is one of the signals the reporter handles.
// stack_overflow says that a SIGSEGV hit the end of the faulting thread's
// stack. A signal with no code of its own (SIGABRT) keeps its number as the
// code and its own name.
ExceptionCodeName NameFatalSignal(int signal_number, int signal_code, bool stack_overflow);

}  // namespace bbkconv

#endif  // BBKCONV_CRASH_REPORT_TEXT_H_
