/*
 * Checks Base64Decode against a table of texts and their decoded bytes, covering padding, line
 * breaks, foreign characters and incomplete last groups. A second test passes a length shorter
 * than the buffer.
 */
#include "container/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace bbkconv_test {
namespace {

using bbkconv::Base64Decode;

TEST(Base64DecodeTest, DecodesGroupsOfFour) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // In "QU*D" the characters count as 16, 20, 0 and 3, and their 24 bits split into 0x41, 0x40 and
  // 0x03.
  const Case cases[] = {
      {"full groups", "QUJDREVG", "ABCDEF"},
      {"fourth character padding: two bytes", "QUJDREU=", "ABCDE"},
      {"third character padding: one byte", "QUJDRA==", "ABCD"},
      {"third character padding alone decides", "QUJDRA=x", "ABCD"},
      {"line feeds and carriage returns skipped", "QU\r\nJD\nRE\rVG\r\n", "ABCDEF"},
      {"the ends of the alphabet", "+/09az", "\xfb\xfd\x3d\x6b"},
      {"outside the alphabet counts as 0", "QU*D", "A\x40\x03"},
      {"empty text", "", ""},
      {"only line breaks", "\r\n\r\n", ""},
      {"last group of three characters", "QUJDREU", "ABCDE"},
      {"last group of two characters", "QUJDRA", "ABCD"},
      {"last group of one character", "QUJDR", "ABC"},
      {"padding in the middle", "QQ==QUJD", "AABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at 10 rather than 0 shows that the decoder adds to the counter instead of setting
    // it.
    size_t counter = 10;
    EXPECT_EQ(Base64Decode(c.text.data(), c.text.size(), &counter), c.expected);
    EXPECT_EQ(counter, 10 + c.expected.size());
  }
}

TEST(Base64DecodeTest, NeverReadsPastItsLength) {
  // Only the first six characters belong to the text; the rest of the
  // buffer must not be looked at.
  const std::string buffer =
      "QUJDRE"
      "VGR0hJ";
  size_t counter = 0;
  // "QUJD" gives "ABC" and the remaining "RE" gives "D".
  EXPECT_EQ(Base64Decode(buffer.data(), 6, &counter), "ABCD");
  EXPECT_EQ(counter, 4u);
}

}  // namespace
}  // namespace bbkconv_test
