/*
 * Checks the conversion between SYSTEMTIME and "year-month-day hour:minute:second" text in both
 * directions. Formatting is tested on plain values and on numbers far outside calendar ranges;
 * parsing is tested on accepted texts, whose numbers wrap to 16 bits, and on rejected ones, which
 * must log a line and leave a zeroed result.
 */
#include "records/time_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/test_util.h"

namespace bbkconv {
namespace {

// The weekday and milliseconds are set to non-zero values so that the format tests would notice if
// either reached the text.
SYSTEMTIME Time(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s) {
  SYSTEMTIME t = bbkconv_test::MakeTime(y, mo, d, h, mi, s);
  t.wDayOfWeek = 6;
  t.wMilliseconds = 999;
  return t;
}

// The widths are minimums, so numbers with more digits are written in full and nothing is
// range-checked. The two functions differ in the year: 16 gives "16" from one and "0016" from the
// other.
TEST(FormatTimeText, PadsAllButTheYear) {
  EXPECT_EQ(FormatTimeText(Time(2016, 3, 5, 7, 8, 9)), "2016-03-05 07:08:09");
  EXPECT_EQ(FormatTimeText(Time(16, 12, 31, 23, 59, 60)), "16-12-31 23:59:60");
  EXPECT_EQ(FormatTimeText(Time(65535, 65535, 65535, 65535, 65535, 65535)),
            "65535-65535-65535 65535:65535:65535");
  EXPECT_EQ(FormatTimeTextFourDigitYear(Time(16, 1, 2, 3, 4, 5)), "0016-01-02 03:04:05");
  EXPECT_EQ(FormatTimeText(Time(0, 0, 0, 0, 0, 0)), "0-00-00 00:00:00");
  EXPECT_EQ(FormatTimeTextFourDigitYear(Time(0, 100, 10, 1, 0, 99)), "0000-100-10 01:00:99");
  EXPECT_EQ(FormatTimeTextFourDigitYear(Time(12345, 1, 1, 1, 1, 1)), "12345-01-01 01:01:01");
}

// Numbers keep their low 16 bits: 70000 becomes 4464 and -1 becomes 65535. In "2016--3-05" the
// first dash separates and the second is a sign. Whatever follows the sixth number is ignored.
TEST(ParseTimeText, ReadsSixNumbersWithoutRangeChecks) {
  struct Case {
    const char* text;
    SYSTEMTIME expected;
  } cases[] = {
      {"2016-03-05 07:08:09", Time(2016, 3, 5, 7, 8, 9)},
      {"2016-13-40 25:61:61", Time(2016, 13, 40, 25, 61, 61)},
      {"  2016-3-5   7:8:9.250 trailing", Time(2016, 3, 5, 7, 8, 9)},
      {"2016-03-05\t\n07:08:09", Time(2016, 3, 5, 7, 8, 9)},
      {"70000-+1-1 0:0:-1", Time(70000 - 65536, 1, 1, 0, 0, 65535)},
      {"0002016-01-02 03:04:05", Time(2016, 1, 2, 3, 4, 5)},
      {"2016-03-05 07:08:0912", Time(2016, 3, 5, 7, 8, 912)},
      {"2016-03-05 07:08:1234567890", Time(2016, 3, 5, 7, 8, 1234567890 % 65536)},
      {"2016-03-05 07:08:09x", Time(2016, 3, 5, 7, 8, 9)},
      {"2016-03-05  07:08:09", Time(2016, 3, 5, 7, 8, 9)},
      {"2016--3-05 07:08:09", Time(2016, 65536 - 3, 5, 7, 8, 9)},
      {"2016-03-05 07:08:-9", Time(2016, 3, 5, 7, 8, 65536 - 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SYSTEMTIME parsed;
    // The 0xAB pattern shows that parsing also writes the two fields absent from the text.
    std::memset(&parsed, 0xAB, sizeof(parsed));
    ASSERT_TRUE(ParseTimeText(c.text, &parsed));
    SYSTEMTIME expected = c.expected;
    // Time set these to 6 and 999, whereas the parser stores 0 in both.
    expected.wDayOfWeek = 0;
    expected.wMilliseconds = 0;
    EXPECT_EQ(std::memcmp(&parsed, &expected, sizeof(parsed)), 0);
  }
}

TEST(ParseTimeText, RejectsIncompleteTextWithALogLine) {
  for (const char* text : {"", "2016-03-05", "2016/03/05 07:08:09", "2016-03-05 07:08:xx"}) {
    SCOPED_TRACE(text);
    // A new capture for each text, so exactly one line is expected each time.
    bbkconv_test::LogCapture log;
    SYSTEMTIME parsed;
    std::memset(&parsed, 0xAB, sizeof(parsed));
    EXPECT_FALSE(ParseTimeText(text, &parsed));
    EXPECT_EQ(log.lines(), std::vector<std::string>{bbkconv_test::LogCapture::Line(
                               std::string("***Parse Invalid Time:") + text)});
    const SYSTEMTIME zero{};
    // Numbers read before the failure don't survive: "2016-03-05 07:08:xx" has five good ones and
    // still gives all zeros.
    EXPECT_EQ(std::memcmp(&parsed, &zero, sizeof(parsed)), 0);
  }
}

}  // namespace
}  // namespace bbkconv
