// The parallel encoder fed while its input grows: whatever was appended, in
// whatever pieces, and on any number of threads, the member is the one the
// whole-buffer encoder makes, and it decodes to the input.
#include "container/parallel_gzip_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "container/parallel_deflate.h"

namespace bbkconv {
namespace {

constexpr uint32_t kBlock = kParallelBlockSize;

// Text with a counter and stretches of noise, so that blocks differ.
std::vector<uint8_t> InputBytes(size_t length) {
  std::vector<uint8_t> bytes(length);
  uint32_t noise = 2024;
  for (size_t i = 0; i < length; ++i) {
    // Unsigned arithmetic wraps, so the sequence is the same on each run. Bytes 210000 to 279999
    // of each 280000 are noise; the rest repeat twelve characters, shifted by 0 to 4 in steps of
    // 9000 bytes.
    noise = noise * 1103515245 + 12345;
    bytes[i] = (i / 70000) % 4 == 3 ? static_cast<uint8_t>(noise >> 16)
                                    : static_cast<uint8_t>("lat;lon;kmh;"[i % 12] + i / 9000 % 5);
  }
  return bytes;
}

std::vector<uint8_t> MemberCapacity(size_t length) {
  return std::vector<uint8_t>(length + length / 16 + 1024);
}

std::vector<uint8_t> WholeBufferMember(const std::vector<uint8_t>& input) {
  std::vector<uint8_t> member = MemberCapacity(input.size());
  uint32_t capacity = static_cast<uint32_t>(member.size());
  // The 6 matches the one StreamedMember gives its stream, since the byte-for-byte comparison
  // needs the same setting on both sides.
  EXPECT_TRUE(ParallelGzipCompress(input.data(), static_cast<uint32_t>(input.size()), 6, 1,
                                   member.data(), &capacity));
  member.resize(capacity);
  return member;
}

std::vector<uint8_t> Inflated(const std::vector<uint8_t>& member, size_t expected) {
  // With the spare byte, a member that decodes to more than expected gives a different length or
  // fails to reach Z_STREAM_END.
  std::vector<uint8_t> out(expected + 1);
  z_stream z{};
  // 16 + MAX_WBITS makes zlib accept the gzip wrapper alone. inflate with Z_FINISH then has to
  // reach the end in one call, and no input left over means that nothing follows the member.
  EXPECT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
  z.next_in = const_cast<Bytef*>(member.data());
  z.avail_in = static_cast<uInt>(member.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return out;
}

// Appends input[0, fed) in pieces of piece bytes, with its first head bytes
// zeroed as a producer leaves size words unset, then finishes with input.
std::vector<uint8_t> StreamedMember(const std::vector<uint8_t>& input, size_t fed, size_t piece,
                                    size_t head, int threads) {
  std::vector<uint8_t> appended(input.begin(), input.begin() + fed);
  for (size_t i = 0; i < head && i < fed; ++i) appended[i] = 0;
  ParallelGzipStream stream(6, threads);
  // piece must not be 0, or the loop would not advance. std::min shortens the last call: 1000
  // bytes in pieces of 300 would go in as 300, 300, 300 and 100.
  for (size_t at = 0; at < fed; at += piece) {
    EXPECT_TRUE(stream.Append(appended.data() + at, std::min(piece, fed - at)));
  }
  EXPECT_EQ(stream.appended(), fed);
  std::vector<uint8_t> member = MemberCapacity(input.size());
  uint32_t capacity = static_cast<uint32_t>(member.size());
  // Starts as true, so the check after Finish proves that the call sets it to false.
  bool out_of_memory = true;
  EXPECT_TRUE(stream.Finish(input.data(), static_cast<uint32_t>(input.size()), member.data(),
                            &capacity, &out_of_memory));
  EXPECT_FALSE(out_of_memory);
  member.resize(capacity);
  return member;
}

// The lengths sit just below, on and just above a block boundary, where an off-by-one in cutting
// blocks would show. Where fed is below length, Finish has to compress a tail it sees for the
// first time; with nothing fed that is the whole input.
TEST(ParallelGzipStreamTest, MakesTheWholeBufferMemberHoweverFed) {
  struct Case {
    const char* name;
    size_t length;
    size_t fed;
    size_t piece;
  } cases[] = {
      {"shorter than a block", 1000, 1000, 100},
      {"a block less a byte", kBlock - 1, kBlock - 1, 4096},
      {"exactly one block", kBlock, kBlock, kBlock},
      {"a block and a byte", kBlock + 1, kBlock + 1, 1000},
      {"exactly three blocks", 3 * kBlock, 3 * kBlock, 65536},
      {"three blocks fed in one piece", 3 * kBlock + 77, 3 * kBlock + 77, 3 * kBlock + 77},
      {"fed up to a block boundary", 5 * kBlock + 9, 3 * kBlock, 7777},
      {"fed a byte past a block boundary", 5 * kBlock + 9, 3 * kBlock + 1, 7777},
      {"nothing fed", 4 * kBlock, 0, 1},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> input = InputBytes(c.length);
    const std::vector<uint8_t> expected = WholeBufferMember(input);
    // Inflating the reference first rules out that both encoders agree on a wrong member.
    ASSERT_EQ(Inflated(expected, input.size()), input) << c.name;
    for (const int threads : {1, 2, 4, 0}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      EXPECT_EQ(StreamedMember(input, c.fed, c.piece, 0, threads), expected);
      // The first block is deflated from the finished input.
      EXPECT_EQ(
          StreamedMember(input, c.fed, c.piece, ParallelGzipStream::kRewritableLength, threads),
          expected);
    }
  }
}

TEST(ParallelGzipStreamTest, FailsLeavingTheCapacity) {
  const std::vector<uint8_t> input = InputBytes(6 * kBlock);
  std::vector<uint8_t> member = MemberCapacity(input.size());
  {
    SCOPED_TRACE("a member that does not fit");
    ParallelGzipStream stream(6, 4);
    ASSERT_TRUE(stream.Append(input.data(), 5 * kBlock));
    // 64 bytes cannot hold the member. out_of_memory must come back false, which tells this
    // failure from a lack of memory.
    uint32_t capacity = 64;
    bool out_of_memory = true;
    EXPECT_FALSE(stream.Finish(input.data(), static_cast<uint32_t>(input.size()), member.data(),
                               &capacity, &out_of_memory));
    EXPECT_EQ(capacity, 64u);
    EXPECT_FALSE(out_of_memory);
  }
  {
    SCOPED_TRACE("more appended than the input holds");
    ParallelGzipStream stream(6, 4);
    ASSERT_TRUE(stream.Append(input.data(), input.size()));
    uint32_t capacity = static_cast<uint32_t>(member.size());
    // Six blocks were appended but the input is declared to hold two, so no member could match
    // both.
    EXPECT_FALSE(stream.Finish(input.data(), 2 * kBlock, member.data(), &capacity));
    EXPECT_EQ(capacity, member.size());
  }
  {
    SCOPED_TRACE("dropped unfinished, with blocks on the workers");
    ParallelGzipStream stream(6, 4);
    // Leaving the scope destroys the stream without Finish; the case passes if that ends without a
    // crash or a hang.
    EXPECT_TRUE(stream.Append(input.data(), input.size()));
  }
}

}  // namespace
}  // namespace bbkconv
