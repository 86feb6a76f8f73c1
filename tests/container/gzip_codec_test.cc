/*
 * Tests three gzip routines against members made by the GzipMember helper or by the compressor
 * itself. GzipExtract and GzipCompress take a capacity that is the room in the output on entry and
 * the length produced on success, and a failure must leave it as it was. GzipDecodePrefix returns
 * a finding instead and keeps the bytes decoded before the damage. The cases therefore check
 * lengths and bytes as well as the result.
 */
#include "container/gzip_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/container/crafted_file.h"
#include "tests/test_util.h"

namespace bbkconv_test {
namespace {

using bbkconv::GzipExtract;

constexpr size_t kPayloadSize = 5000;

// A payload that compresses well, so a cut member still holds whole blocks.
std::vector<uint8_t> TextPayload() {
  std::vector<uint8_t> payload(kPayloadSize);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>('a' + i % 23);
  return payload;
}

TEST(GzipExtractTest, DecodesUpToCapacity) {
  const std::vector<uint8_t> payload = TextPayload();
  const std::vector<uint8_t> member = GzipMember(payload);
  struct Case {
    const char* name;
    uint32_t capacity;
    uint32_t expected;
  };
  const Case cases[] = {
      {"capacity equal to the decoded size", kPayloadSize, kPayloadSize},
      {"capacity larger than the decoded size", kPayloadSize + 100, kPayloadSize},
      {"capacity smaller: the rest is not examined", 1000, 1000},
      {"capacity 0", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One byte beyond the capacity holds 0xEE to reveal an overrun. It also keeps the buffer
    // non-empty for capacity 0.
    std::vector<uint8_t> out(c.capacity + 1, 0xEE);
    // Passed in and out: with room for 1000 of the 5000 bytes the call succeeds and leaves 1000,
    // with room for 5100 it leaves 5000.
    uint32_t capacity = c.capacity;
    ASSERT_TRUE(
        GzipExtract(member.data(), static_cast<uint32_t>(member.size()), out.data(), &capacity));
    EXPECT_EQ(capacity, c.expected);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + capacity),
              std::vector<uint8_t>(payload.begin(), payload.begin() + c.expected));
    EXPECT_EQ(out[c.capacity], 0xEE) << "nothing is written past the capacity";
  }
}

TEST(GzipExtractTest, MemberCutShortGivesTheBytesDecodedSoFar) {
  const std::vector<uint8_t> payload = Pattern(kPayloadSize, 7);  // stored blocks
  const std::vector<uint8_t> member = GzipMember(payload);
  const uint32_t cut = static_cast<uint32_t>(member.size() / 2);
  std::vector<uint8_t> out(kPayloadSize);
  uint32_t capacity = kPayloadSize;
  // Missing input counts as success here, unlike corrupt input, so a caller learns of the cut from
  // a capacity below the expected size.
  ASSERT_TRUE(GzipExtract(member.data(), cut, out.data(), &capacity));
  EXPECT_GT(capacity, 0u);
  EXPECT_LT(capacity, kPayloadSize);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + capacity),
            std::vector<uint8_t>(payload.begin(), payload.begin() + capacity));
}

TEST(GzipExtractTest, RejectsWhatIsNotAGzipMember) {
  const std::vector<uint8_t> payload = TextPayload();
  const std::vector<uint8_t> member = GzipMember(payload);
  std::vector<uint8_t> corrupt = member;
  // A gzip header without optional fields takes 10 bytes, so index 12 lies in the compressed data
  // and the header still parses.
  corrupt[12] ^= 0xFF;  // inside the first deflate block
  std::vector<uint8_t> bad_method = member;
  bad_method[2] = 7;  // compression method other than deflate
  // The same payload in a zlib wrapper: 78 9C, stored block, Adler-32.
  const std::vector<uint8_t> zlib_wrapped = {0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF,
                                             'a',  'b',  'c',  0x02, 0x4D, 0x01, 0x27};
  struct Case {
    const char* name;
    std::vector<uint8_t> input;
  };
  const Case cases[] = {
      {"corrupt deflate data", corrupt},
      {"unknown method in the gzip header", bad_method},
      {"zlib wrapper", zlib_wrapped},
      {"plain text", BytesOf("just some text, not compressed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> out(kPayloadSize);
    // Starts at the full size, so the check after the call would notice a failure that stored a
    // partial length.
    uint32_t capacity = kPayloadSize;
    EXPECT_FALSE(
        GzipExtract(c.input.data(), static_cast<uint32_t>(c.input.size()), out.data(), &capacity));
    EXPECT_EQ(capacity, kPayloadSize) << "the capacity is unchanged on failure";
  }
}

TEST(GzipExtractTest, RoundTripsTheCompressor) {
  const std::vector<uint8_t> payload = Pattern(3000, 3);
  const std::vector<uint8_t> member = GzipMember(payload);
  ASSERT_EQ(member[0], 0x1F);
  ASSERT_EQ(member[1], 0x8B);
  // Exactly the payload's size, so the decoder must reach the end of the member without any spare
  // room.
  std::vector<uint8_t> out(payload.size());
  uint32_t capacity = static_cast<uint32_t>(out.size());
  ASSERT_TRUE(
      GzipExtract(member.data(), static_cast<uint32_t>(member.size()), out.data(), &capacity));
  EXPECT_EQ(out, payload);
}

}  // namespace
}  // namespace bbkconv_test

namespace bbkconv {
namespace {

std::vector<uint8_t> RandomBytes(size_t n) {
  // The fixed seed gives the same bytes on each run, so whether a member fits its buffer does not
  // vary.
  std::mt19937 generator(7);
  std::vector<uint8_t> bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

TEST(GzipCompress, ProducesOneGzipMemberThatInflatesBack) {
  std::vector<uint8_t> input(5000);
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i % 7);
  // The repeating input shrinks well below its own size, so a buffer of 5000 bytes is enough;
  // random bytes would not fit, as the failure cases show.
  std::vector<uint8_t> output(input.size());
  uint32_t capacity = static_cast<uint32_t>(output.size());
  ASSERT_TRUE(
      GzipCompress(input.data(), static_cast<uint32_t>(input.size()), output.data(), &capacity));
  ASSERT_LT(capacity, output.size());
  // zlib's default gzip header: magic, deflate, no flags, no time, unknown OS.
  const std::vector<uint8_t> header(output.begin(), output.begin() + 10);
  // The extra parentheses stop the preprocessor from splitting the braced list at its commas into
  // macro arguments.
  EXPECT_EQ(header, (std::vector<uint8_t>{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(bbkconv_test::Gunzip(output.data(), capacity), input);
}

// A room of 2010 bytes is too small because the 10-byte gzip header and 8-byte trailer alone bring
// 2000 incompressible bytes to 2018. The null and empty inputs fail although the buffer is large
// enough.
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

namespace bbkconv_test {
namespace {

using bbkconv::GzipDecodePrefix;
using bbkconv::GzipFinding;

// Each damage keeps a prefix of the payload, and says what went wrong.
TEST(GzipDecodePrefixTest, KeepsWhatWasDecodedBeforeTheDamage) {
  const std::vector<uint8_t> payload = Pattern(kPayloadSize, 7);  // stored blocks
  const std::vector<uint8_t> member = GzipMember(payload);
  struct Case {
    const char* name;
    uint32_t length;
    // Index of the byte to damage. 0 can stand for none because changing byte 0 would break the
    // magic number, which BadHeaderKeepsNothing covers.
    size_t flipped;  // 0: none
    uint32_t max_output;
    GzipFinding finding;
  };
  // A gzip trailer is 8 bytes, so cutting 3 loses part of the check values but no payload, and
  // still counts as cut short. A flipped byte inside a stored block is copied out as it is, so the
  // decoding runs to the end and the checksum reveals the damage.
  const Case cases[] = {
      {"whole", static_cast<uint32_t>(member.size()), 0, kPayloadSize, GzipFinding::kWhole},
      {"cut in the middle", static_cast<uint32_t>(member.size() / 2), 0, kPayloadSize,
       GzipFinding::kCutShort},
      {"cut in the trailer", static_cast<uint32_t>(member.size() - 3), 0, kPayloadSize,
       GzipFinding::kCutShort},
      {"more than the output holds", static_cast<uint32_t>(member.size()), 0, 1000,
       GzipFinding::kLongerThanOutput},
      {"a stored byte flipped", static_cast<uint32_t>(member.size()), member.size() / 2,
       kPayloadSize, GzipFinding::kChecksumMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> damaged = member;
    if (c.flipped != 0) damaged[c.flipped] ^= 0x01;
    std::vector<uint8_t> out;
    const bbkconv::GzipInspection found =
        GzipDecodePrefix(damaged.data(), c.length, c.max_output, &out);
    EXPECT_EQ(found.finding, c.finding);
    EXPECT_EQ(found.decoded_length, out.size());
    ASSERT_LE(out.size(), c.max_output);
    EXPECT_GT(out.size(), 0u);
    // The flipped byte reaches the output, so that case cannot equal the payload and stops after
    // the length checks.
    if (c.flipped != 0) continue;
    EXPECT_EQ(out, std::vector<uint8_t>(payload.begin(), payload.begin() + out.size()));
  }
}

TEST(GzipDecodePrefixTest, BadHeaderKeepsNothing) {
  std::vector<uint8_t> member = GzipMember(TextPayload());
  member[0] = 0x1E;
  // Filled beforehand, to prove that the output is cleared and not just left alone.
  std::vector<uint8_t> out(3, 0);
  const bbkconv::GzipInspection found =
      GzipDecodePrefix(member.data(), static_cast<uint32_t>(member.size()), kPayloadSize, &out);
  EXPECT_EQ(found.finding, GzipFinding::kBadHeader);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace bbkconv_test
