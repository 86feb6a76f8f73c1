#include "container/gzip_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/test_util.h"

namespace bbkconv {
namespace {

std::vector<uint8_t> RandomBytes(size_t n) {
  std::mt19937 generator(7);
  std::vector<uint8_t> bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

TEST(GzipCompress, ProducesOneGzipMemberThatInflatesBack) {
  std::vector<uint8_t> input(5000);
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i % 7);
  std::vector<uint8_t> output(input.size());
  uint32_t capacity = static_cast<uint32_t>(output.size());
  ASSERT_TRUE(GzipCompress(input.data(), static_cast<uint32_t>(input.size()), output.data(), &capacity));
  ASSERT_LT(capacity, output.size());
  // zlib's default gzip header: magic, deflate, no flags, no time, unknown OS.
  const std::vector<uint8_t> header(output.begin(), output.begin() + 10);
  EXPECT_EQ(header, (std::vector<uint8_t>{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(bbkconv_test::Gunzip(output.data(), capacity), input);
}

TEST(GzipCompress, FailsWithoutTouchingTheCapacity) {
  const std::vector<uint8_t> random = RandomBytes(2000);
  std::vector<uint8_t> output(4096);
  struct Case {
    const char* name;
    const uint8_t* input;
    uint32_t length;
    uint32_t capacity;
  } cases[] = {
      {"null input", nullptr, 10, 4096},
      {"empty input", random.data(), 0, 4096},
      // Incompressible bytes grow by the gzip framing, so a buffer of the
      // input's own size cannot hold them.
      {"member larger than the buffer", random.data(), 2000, 2000},
      {"no room for the trailer", random.data(), 2000, 2010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t capacity = c.capacity;
    EXPECT_FALSE(GzipCompress(c.input, c.length, output.data(), &capacity));
    EXPECT_EQ(capacity, c.capacity);
  }
}

}  // namespace
}  // namespace bbkconv
