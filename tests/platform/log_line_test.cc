/*
 * Pins the exact text of a log line, first as the formatter returns it and then as a capturing
 * handler receives it: a line feed and "bson - " in front, the arguments joined with nothing
 * between them, and one line feed behind.
 */
#include "platform/log_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/test_util.h"

namespace bbkconv {
namespace {

TEST(LogLineFormat, PrefixMessageValuesAndLineFeed) {
  EXPECT_EQ(FormatLogLine("Open file failed!", "out/x.bbk"),
            "\nbson - Open file failed!out/x.bbk\n");
  EXPECT_EQ(FormatLogLine("Failed compress data!"), "\nbson - Failed compress data!\n");
  EXPECT_EQ(FormatLogLine("no matched stream: stream name = ", 3, ", bwcid = ", "CAM1"),
            "\nbson - no matched stream: stream name = 3, bwcid = CAM1\n");
  EXPECT_EQ(FormatLogLine("size ", 167788544u, " ", int64_t{-5}), "\nbson - size 167788544 -5\n");
}

TEST(LogLineFormat, ReachesTheHandlerAsOneString) {
  bbkconv_test::LogCapture log;
  LogLine("WriteJsonFile OK ", "a.bbk");
  LogLine("err = ", 2);
  // Asserted rather than expected, because the indexing below needs two entries.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "\nbson - WriteJsonFile OK a.bbk\n");
  EXPECT_EQ(log.lines()[1], "\nbson - err = 2\n");
}

}  // namespace
}  // namespace bbkconv
