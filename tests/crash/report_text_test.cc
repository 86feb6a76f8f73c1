/*
 * Checks the text parts of a crash report: the report's base name, clock text, exception names and
 * the number formatting beneath them. The name, clock and formatting tests write through a
 * SafeText into a fixed local buffer and compare what data() returns. Table-driven tests put the
 * case name in a SCOPED_TRACE, so a failure tells which row broke. The stack overflow test covers
 * the address check, while the exception table takes its result as a ready flag.
 */
#include "crash/report_text.h"

#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "crash/safe_text.h"

namespace bbkconv {
namespace {

std::string BaseName(const char* exe_path, const CivilTime& time, int64_t thread_id, bool* formed) {
  // The extra byte holds the NUL, so a name of exactly kMaxBaseNameLength characters still fits.
  char buffer[kMaxBaseNameLength + 1];
  SafeText text(buffer, sizeof(buffer));
  *formed = FormatReportBaseName(exe_path, time, thread_id, &text);
  // The return copies the characters into a string before the local buffer goes out of scope.
  return text.data();
}

// The last dot is looked for in the whole path, not just in the file name: "/app.d/viewer" has its
// dot in the directory and gives "/app". A dot at the very start does not cut, so ".viewer" stays
// whole.
TEST(ReportName, CutsTheStemAtTheLastDot) {
  struct Case {
    const char* path;
    const char* stem;
  } cases[] = {
      {"/app/viewer.exe", "/app/viewer"}, {"/app/viewer", "/app/viewer"}, {"/app.d/viewer", "/app"},
      {"/a.b/c.d.e", "/a.b/c.d"},         {".viewer", ".viewer"},         {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(std::string(c.path, ReportStemLength(c.path)), c.stem);
  }
}

TEST(ReportName, JoinsStemLocalTimeAndThread) {
  bool formed = false;
  EXPECT_EQ(BaseName("/app/viewer.exe", CivilTime{2016, 3, 5, 7, 8, 9}, 42, &formed),
            "/app/viewer_20160305070809_42");
  EXPECT_TRUE(formed);
}

TEST(ReportName, GivesNoNameLongerThanTheBuffer) {
  const CivilTime time{2016, 3, 5, 7, 8, 9};
  // stem + "_" + 14 digits + "_42" is 18 characters more than the stem.
  const std::string fits = "/" + std::string(kMaxBaseNameLength - 19, 'a');
  // The stem of fits has kMaxBaseNameLength - 18 characters, which makes the full name exactly the
  // maximum. This one makes it one character too long.
  const std::string too_long = fits + "b";
  bool formed = false;
  EXPECT_EQ(BaseName(fits.c_str(), time, 42, &formed).size(), kMaxBaseNameLength);
  EXPECT_TRUE(formed);
  // A name that does not fit comes back empty, not cut short, since a cut would lose the thread
  // number or part of the time.
  EXPECT_EQ(BaseName(too_long.c_str(), time, 42, &formed), "");
  EXPECT_FALSE(formed);
}

// The rows cover the edges: -1 must round down to the last second of the day before the epoch,
// 2000 is a leap year although it is a century, and 2147483648 is one more than a signed 32-bit
// count can hold.
TEST(CivilTime, BreaksSecondsIntoCalendarFields) {
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "1970-01-01 00:00:00"},          {-1, "1969-12-31 23:59:59"},
      {951868799, "2000-02-29 23:59:59"},  {1457161689, "2016-03-05 07:08:09"},
      {2147483648, "2038-01-19 03:14:08"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buffer[32];
    SafeText text(buffer, sizeof(buffer));
    AppendClockText(CivilFromSeconds(c.seconds), &text);
    EXPECT_STREQ(text.data(), c.text);
  }
}

TEST(ExceptionName, KeepsTheReportVocabulary) {
  struct Case {
    const char* name;
    int signal_number;
    int signal_code;
    // A stack overflow arrives as SIGSEGV, as a bad pointer does, so the caller has to say which
    // of the two it was.
    bool overflow;
    uint32_t code;
    const char* code_name;
  } cases[] = {
      {"segv", SIGSEGV, SEGV_MAPERR, false, 0xC0000005, "ACCESS_VIOLATION"},
      {"segv on the stack end", SIGSEGV, SEGV_ACCERR, true, 0xC00000FD, "STACK_OVERFLOW"},
      {"bus", SIGBUS, BUS_ADRERR, false, 0xC0000005, "ACCESS_VIOLATION"},
      {"integer division", SIGFPE, FPE_INTDIV, false, 0xC0000094, "INT_DIVIDE_BY_ZERO"},
      {"integer overflow", SIGFPE, FPE_INTOVF, false, 0xC0000095, "INT_OVERFLOW"},
      {"float division", SIGFPE, FPE_FLTDIV, false, 0xC000008E, "FLT_DIVIDE_BY_ZERO"},
      {"float invalid", SIGFPE, FPE_FLTINV, false, 0xC0000090, "FLT_INVALID_OPERATION"},
      {"illegal instruction", SIGILL, ILL_ILLOPC, false, 0xC000001D, "ILLEGAL_INSTRUCTION"},
      {"privileged instruction", SIGILL, ILL_PRVOPC, false, 0xC0000096, "PRIV_INSTRUCTION"},
      {"breakpoint", SIGTRAP, TRAP_BRKPT, false, 0x80000003, "BREAKPOINT"},
      {"kernel trap", SIGTRAP, SI_KERNEL, false, 0x80000003, "BREAKPOINT"},
      {"single step", SIGTRAP, TRAP_TRACE, false, 0x80000004, "SINGLE_STEP"},
      {"abort", SIGABRT, SI_TKILL, false, 6, "SIGABRT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A signal without a counterpart among the exception codes keeps its own number and name, as
    // the abort row shows with 6 and "SIGABRT".
    const ExceptionCodeName named = NameFatalSignal(c.signal_number, c.signal_code, c.overflow);
    EXPECT_EQ(named.code, c.code);
    EXPECT_STREQ(named.name, c.code_name);
  }
}

// The reach counts on both sides of the stack pointer and includes its last byte: sp -
// kStackOverflowReach is an overflow, one byte lower is not. Address 0 is far away, so a null
// access keeps its own name.
TEST(ExceptionName, TellsAStackOverflowByTheStackPointer) {
  const uint64_t sp = 0x7FFF00100000;
  EXPECT_TRUE(IsStackOverflowFault(sp - 8, sp));
  EXPECT_TRUE(IsStackOverflowFault(sp - kStackOverflowReach, sp));
  EXPECT_TRUE(IsStackOverflowFault(sp + kStackOverflowReach, sp));
  EXPECT_FALSE(IsStackOverflowFault(sp - kStackOverflowReach - 1, sp));
  EXPECT_FALSE(IsStackOverflowFault(0, sp));
}

TEST(SafeText, FormatsNumbersAndCutsAtTheCapacity) {
  char buffer[64];
  SafeText text(buffer, sizeof(buffer));
  text.AppendHex(0xC0000005, 8);
  text.AppendChar(' ');
  // The second argument is a minimum width: 0 adds no padding and gives "1F", while the value 0
  // with width 4 gives "0000".
  text.AppendHex(0x1F, 0);
  text.AppendChar(' ');
  text.AppendHex(0, 4);
  text.AppendChar(' ');
  text.AppendHex(UINT64_MAX, 16);
  text.AppendChar(' ');
  text.AppendDecimalPadded(7, 2);
  text.AppendChar(' ');
  // INT64_MIN has no positive counterpart in int64_t, so negating it before printing the digits
  // would overflow.
  text.AppendSignedDecimal(INT64_MIN);
  EXPECT_STREQ(text.data(), "C0000005 1F 0000 FFFFFFFFFFFFFFFF 07 -9223372036854775808");

  // Four bytes hold three characters and the NUL. The rest of "abcdef" is dropped, and size()
  // counts what was kept.
  char small[4];
  SafeText cut(small, sizeof(small));
  cut.Append("abcdef");
  EXPECT_STREQ(cut.data(), "abc");
  EXPECT_EQ(cut.size(), 3u);
}

}  // namespace
}  // namespace bbkconv
