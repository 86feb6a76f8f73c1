/*
 * Checks how a stack frame becomes a line of the report and how a symbol answer fills frames
 * beforehand. ApplySymbolAnswer picks a frame by index and writes the symbol and source line into
 * it, and FormatStackLine then prints these, or a section and offset when there is no symbol.
 */
#include "crash/text_report.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "crash/symbol_lookup.h"

namespace bbkconv {
namespace {

StackFrame Frame(uint64_t pc, uint64_t fp) {
  StackFrame frame{};
  frame.pc = pc;
  frame.frame_pointer = fp;
  return frame;
}

std::string StackLine(const StackFrame& frame) {
  auto maps = std::make_unique<ProcessMaps>();
  // Empty maps hold no module, so a frame without a symbol falls back to section 0 and offset 0.
  maps->Parse("", 0);
  char buffer[2048];
  SafeText text(buffer, sizeof(buffer));
  FormatStackLine(frame, *maps, &text);
  return text.data();
}

TEST(StackLine, ShowsSymbolAndSourceLine) {
  StackFrame frame = Frame(0x401A2B, 0x7FFC0010);
  // The tab-separated fields are frame index, displacement in hex, line in decimal, symbol and
  // source path. The report keeps just the file name of the path.
  ApplySymbolAnswer("0\t1f\t24\tCrashByNullWrite()\t/src/host/crash_host.cc", &frame, 1);
  EXPECT_EQ(
      StackLine(frame),
      "0000000000401A2B    000000007FFC0010    !CrashByNullWrite()+1F    crash_host.cc(24)\r\n");
}

TEST(StackLine, ShowsSectionAndOffsetWithoutSymbol) {
  EXPECT_EQ(StackLine(Frame(0xDEAD, 0)),
            "000000000000DEAD    0000000000000000    0000:00000000!\r\n");
}

// Symbol and line are filled independently, and an empty field leaves its half unset. A bad index,
// a missing field or an unreadable displacement such as "zz" rejects the whole answer, even its
// valid source line. Index 2 is already past an array of two frames.
TEST(SymbolAnswer, FillsOnlyWhatTheAnswerHolds) {
  struct Case {
    const char* name;
    const char* answer;
    bool has_symbol;
    const char* symbol;
    uint64_t displacement;
    bool has_line;
    const char* file;
    uint32_t line;
  } cases[] = {
      {"symbol and line", "1\t2a\t7\tf(int)\t/a/b.cc", true, "f(int)", 0x2A, true, "/a/b.cc", 7},
      {"symbol only", "1\t0\t0\tg\t", true, "g", 0, false, "", 0},
      {"line only", "1\t\t9\t\t/c.cc", false, "", 0, true, "/c.cc", 9},
      {"index past the frames", "2\t1\t1\th\t/d.cc", false, "", 0, false, "", 0},
      {"no index", "\t1\t1\th\t/d.cc", false, "", 0, false, "", 0},
      {"cut short", "1\t1f\t3", false, "", 0, false, "", 0},
      {"bad displacement", "1\tzz\t3\th\t/d.cc", false, "", 0, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StackFrame frames[2] = {Frame(1, 0), Frame(2, 0)};
    ApplySymbolAnswer(c.answer, frames, 2);
    EXPECT_EQ(frames[1].has_symbol, c.has_symbol);
    EXPECT_STREQ(frames[1].symbol, c.symbol);
    EXPECT_EQ(frames[1].displacement, c.displacement);
    EXPECT_EQ(frames[1].has_line, c.has_line);
    EXPECT_STREQ(frames[1].source_file, c.file);
    EXPECT_EQ(frames[1].line, c.line);
    // The answers name frame 1 or no valid frame, so frame 0 must stay untouched.
    EXPECT_FALSE(frames[0].has_symbol);
  }
}

}  // namespace
}  // namespace bbkconv
