// The encoders a writer may choose: every one makes a single standard gzip
// member of its input, whatever its length and however the parallel
// encoder's blocks fall.
#include "container/compression.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "container/parallel_deflate.h"
#include "tests/test_util.h"

namespace bbkconv {
namespace {

// Bytes that compress as a day does, partly: repeated text with a counter,
// and a stretch of noise so that some blocks hardly compress.
std::vector<uint8_t> DayLikeBytes(size_t length) {
  std::vector<uint8_t> bytes(length);
  uint32_t noise = 12345;
  for (size_t i = 0; i < length; ++i) {
    noise = noise * 1103515245 + 12345;
    const bool noisy = (i / 50000) % 3 == 2;
    bytes[i] = noisy ? static_cast<uint8_t>(noise >> 16)
                     : static_cast<uint8_t>("speed;lat;"[i % 10] + i / 4096 % 3);
  }
  return bytes;
}

// The member of input made with choice, or empty when the encoder fails.
std::vector<uint8_t> Compress(const Compression& choice, const std::vector<uint8_t>& input) {
  std::vector<uint8_t> member(input.size() + input.size() / 16 + 1024);
  uint32_t capacity = static_cast<uint32_t>(member.size());
  bool out_of_memory = true;
  if (!CompressMember(choice, input.data(), static_cast<uint32_t>(input.size()), member.data(),
                      &capacity, &out_of_memory)) {
    return {};
  }
  EXPECT_FALSE(out_of_memory);
  member.resize(capacity);
  return member;
}

TEST(Compression, EveryEncoderMakesOneMemberOfItsInput) {
  constexpr uint32_t kBlock = kParallelBlockSize;
  const size_t lengths[] = {1,          100,        kBlock - 1,     kBlock,
                            kBlock + 1, 2 * kBlock, 3 * kBlock + 7, kBlock + 32 * 1024};
  struct Case {
    const char* name;
    Compression choice;
  } cases[] = {
      {"zlib", {Compressor::kZlib, kDefaultCompressionLevel, 0}},
      {"libdeflate", {Compressor::kLibdeflate, kDefaultCompressionLevel, 0}},
      {"libdeflate level 1", {Compressor::kLibdeflate, 1, 0}},
      {"parallel, 1 thread", {Compressor::kParallel, kDefaultCompressionLevel, 1}},
      {"parallel, 2 threads", {Compressor::kParallel, kDefaultCompressionLevel, 2}},
      {"parallel, 7 threads", {Compressor::kParallel, kDefaultCompressionLevel, 7}},
      {"parallel, default threads, level 9", {Compressor::kParallel, 9, 0}},
      {"parallel, stored", {Compressor::kParallel, 0, 3}},
  };
  for (const Case& c : cases) {
    for (const size_t length : lengths) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(length) + " bytes");
      const std::vector<uint8_t> input = DayLikeBytes(length);
      const std::vector<uint8_t> member = Compress(c.choice, input);
      ASSERT_FALSE(member.empty());
      // Gunzip decodes exactly one member and checks its trailer.
      EXPECT_EQ(bbkconv_test::Gunzip(member), input);
    }
  }
}

TEST(Compression, ParallelBytesDoNotDependOnTheThreads) {
  const std::vector<uint8_t> input = DayLikeBytes(5 * kParallelBlockSize + 99);
  const std::vector<uint8_t> one = Compress({Compressor::kParallel, 6, 1}, input);
  ASSERT_FALSE(one.empty());
  for (const int threads : {2, 3, 64}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(Compress({Compressor::kParallel, 6, threads}, input), one);
  }
}

TEST(Compression, FailsWhenTheMemberDoesNotFit) {
  const std::vector<uint8_t> input = DayLikeBytes(3 * kParallelBlockSize);
  for (const Compressor compressor :
       {Compressor::kZlib, Compressor::kLibdeflate, Compressor::kParallel}) {
    std::vector<uint8_t> member(64);
    uint32_t capacity = 64;
    bool out_of_memory = true;
    EXPECT_FALSE(CompressMember({compressor, kDefaultCompressionLevel, 2}, input.data(),
                                static_cast<uint32_t>(input.size()), member.data(), &capacity,
                                &out_of_memory));
    EXPECT_EQ(capacity, 64u);
    EXPECT_FALSE(out_of_memory);
  }
}

TEST(Compression, ParallelAcceptsNoInput) {
  std::vector<uint8_t> member(64);
  uint32_t capacity = 64;
  ASSERT_TRUE(ParallelGzipCompress(nullptr, 0, 6, 4, member.data(), &capacity));
  member.resize(capacity);
  EXPECT_TRUE(bbkconv_test::Gunzip(member).empty());
}

}  // namespace
}  // namespace bbkconv
