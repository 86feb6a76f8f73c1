// ExtractStreamMalloced against ExtractStream: the same bytes and length for
// each allocation branch, a NUL after them, and the same failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "container/black_box_file.h"
#include "tests/container/crafted_file.h"
#include "tests/test_util.h"

namespace bbkconv_test {
namespace {

using bbkconv::BlackBoxFile;
using bbkconv::MallocedBytes;

// Long enough that a gzip member and its payload clearly differ, and the base for the sizes
// expected below, such as 3001 for ziptype 1.
constexpr size_t kPayloadSize = 3000;

// bsize is the decoded size the entry claims. It is independent of stored, so a case can claim -1
// over an intact member.
std::vector<uint8_t> FileOf(int32_t ziptype, const std::vector<uint8_t>& stored,
                            int64_t bsize = kPayloadSize) {
  DirectoryLayout layout;
  layout.ziptype = ziptype;
  layout.streams = {Stream(stored, bsize)};
  return BuildDirectoryFile(layout);
}

// bytes stays empty unless ok is true, so a failed run can't be mistaken for data.
struct Extracted {
  bool ok = false;
  std::vector<uint8_t> bytes;
  std::vector<std::string> log;
};

// Parses and extracts under one capture, so e.log holds the lines of both steps. A failed parse
// leaves ok false.
Extracted ArrayForm(const std::vector<uint8_t>& image) {
  // The capture ends with the function, which keeps the logs of the two forms apart.
  LogCapture log;
  BlackBoxFile file;
  Extracted e;
  if (file.ParseHeader(image.data(), static_cast<int32_t>(image.size()))) {
    std::unique_ptr<uint8_t[]> out;
    int32_t length = 0;
    e.ok = file.ExtractStream(0, &out, &length);
    if (e.ok) e.bytes.assign(out.get(), out.get() + length);
  }
  e.log = log.lines();
  return e;
}

// Mirrors ArrayForm step by step, since the logs of the two are compared line by line.
Extracted MallocForm(const std::vector<uint8_t>& image, bool* nul_follows) {
  LogCapture log;
  BlackBoxFile file;
  Extracted e;
  *nul_follows = false;
  if (file.ParseHeader(image.data(), static_cast<int32_t>(image.size()))) {
    MallocedBytes out;
    int32_t length = 0;
    e.ok = file.ExtractStreamMalloced(0, &out, &length);
    if (e.ok) {
      // Copied while out still owns the buffer. The NUL is read at index length, one past the
      // counted bytes, so it is looked at only after a success.
      e.bytes.assign(out.get(), out.get() + length);
      *nul_follows = out.get()[length] == 0;
    }
  }
  e.log = log.lines();
  return e;
}

// ArrayForm is the reference here, and the size check ties both forms to the known payload.
TEST(ExtractMallocedTest, MatchesTheArrayFormForRawAndGzipStorage) {
  const std::vector<uint8_t> payload = Pattern(kPayloadSize, 7);
  // 0, 1 and 4 are copied (1 adds a counted NUL); 2 and 5 are inflated.
  for (int32_t ziptype : {0, 1, 2, 4, 5}) {
    SCOPED_TRACE("ziptype " + std::to_string(ziptype));
    const bool gzip = ziptype == 2 || ziptype == 5;
    const std::vector<uint8_t> image = FileOf(ziptype, gzip ? GzipMember(payload) : payload);
    bool nul_follows = false;
    const Extracted malloced = MallocForm(image, &nul_follows);
    const Extracted array = ArrayForm(image);
    ASSERT_TRUE(malloced.ok);
    EXPECT_EQ(malloced.bytes, array.bytes);
    // Ziptype 1 counts its NUL, giving 3001 bytes; the other types give 3000.
    EXPECT_EQ(malloced.bytes.size(), kPayloadSize + (ziptype == 1 ? 1 : 0));
    EXPECT_TRUE(nul_follows);
    EXPECT_EQ(malloced.log, array.log);
  }
}

// Both images fail although their streams lie where the directory says.
TEST(ExtractMallocedTest, FailsAsTheArrayFormDoes) {
  const std::vector<uint8_t> member = GzipMember(Pattern(kPayloadSize, 9));
  const std::vector<uint8_t> images[] = {
      FileOf(5, Pattern(kPayloadSize, 3)),  // no gzip member
      FileOf(5, member, -1),                // no size a document can have
  };
  for (const std::vector<uint8_t>& image : images) {
    bool nul_follows = false;
    const Extracted malloced = MallocForm(image, &nul_follows);
    const Extracted array = ArrayForm(image);
    EXPECT_FALSE(malloced.ok);
    EXPECT_FALSE(array.ok);
    // Without this, two empty logs would count as agreement.
    EXPECT_FALSE(malloced.log.empty());
    EXPECT_EQ(malloced.log, array.log);
  }
}

}  // namespace
}  // namespace bbkconv_test
