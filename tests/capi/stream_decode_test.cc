// The C interface's stream decode against the directory's decoded size,
// which the file states and the decoder only takes as a hint: whatever the
// size and the state of the member, the stream bytes are those of a zlib
// decode into a buffer of the stated size, and the status cursor gives the
// legacy read's records.
#include <bbkconv/bbk.h>
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace {

using bbkconv_test::ScratchDir;

// Rewrites the first stream's "bsize" in the header text, taking or giving
// header padding so that every stream keeps its offset.
std::vector<uint8_t> WithDecodedSize(std::vector<uint8_t> image, int64_t size) {
  const std::string key = "\"bsize\":";
  auto at = std::search(image.begin(), image.end(), key.begin(), key.end()) + key.size();
  auto digits_end = std::find_if(at, image.end(), [](uint8_t c) { return c < '0' || c > '9'; });
  const std::string digits = std::to_string(size);
  const long grow = static_cast<long>(digits.size()) - (digits_end - at);
  const size_t at_index = static_cast<size_t>(at - image.begin());
  image.erase(at, digits_end);
  image.insert(image.begin() + static_cast<long>(at_index), digits.begin(), digits.end());
  auto nul = std::find(image.begin(), image.end(), uint8_t{0});
  if (grow > 0) image.erase(nul, nul + grow);
  if (grow < 0) image.insert(nul, static_cast<size_t>(-grow), uint8_t{0});
  return image;
}

struct FileCloser {
  void operator()(bbk_file_t* f) const { bbk_file_close(f); }
};

TEST(StreamDecode, DirectorySizeIsOnlyAHint) {
  ScratchDir dir;
  std::vector<StatusRecord> written(300);
  for (size_t i = 0; i < written.size(); ++i) {
    written[i] = StatusRecord{};
    written[i].time =
        bbkconv_test::MakeTime(2026, 12, 22, 8, static_cast<uint16_t>(i / 60), i % 60);
    written[i].speed = static_cast<uint16_t>(i % 90);
  }
  const std::string source = dir.File("source.bbk");
  HeaderInfo header{};
  std::strcpy(header.terminalId, "T1");
  ASSERT_TRUE(ConvertBBKStructToBsonFile(nullptr, nullptr, &written, source.c_str(), &header));
  const std::vector<uint8_t> original = bbkconv_test::ReadFileBytes(source);
  const std::vector<uint8_t> member = bbkconv_test::FirstStreamMember(original);
  const std::vector<uint8_t> document = bbkconv_test::Gunzip(member);
  ASSERT_FALSE(document.empty());
  const int64_t exact = static_cast<int64_t>(document.size());

  struct Case {
    const char* name;
    int64_t stated_size;
    bool bad_checksum;  // the member's CRC-32 word flipped
    int read_code;
    size_t bytes;  // of the document handed out
  };
  const Case cases[] = {
      {"exact", exact, false, BBK_OK, document.size()},
      {"stated larger", exact + 100, false, BBK_OK, document.size()},
      {"stated far larger", exact * 10, false, BBK_OK, document.size()},
      {"stated smaller", exact - 7, false, BBK_OK, document.size() - 7},
      {"exact, bad checksum", exact, true, BBK_ECORRUPT, 0},
      {"larger, bad checksum", exact + 1, true, BBK_ECORRUPT, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = WithDecodedSize(original, c.stated_size);
    if (c.bad_checksum) {
      const std::vector<uint8_t> stored = bbkconv_test::FirstStreamMember(image);
      auto where = std::search(image.begin(), image.end(), stored.begin(), stored.end());
      ASSERT_NE(where, image.end());
      where[static_cast<long>(stored.size()) - 8] ^= 0xFF;
    }
    const std::string path = dir.File("patched.bbk");
    bbkconv_test::WriteFileBytes(path, image);

    bbk_file_t* raw = nullptr;
    ASSERT_EQ(bbk_file_open(path.c_str(), &raw, nullptr), BBK_OK);
    std::unique_ptr<bbk_file_t, FileCloser> file(raw);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(bbk_file_read_stream(file.get(), 0, &bytes, &size, nullptr), c.read_code);
    std::unique_ptr<uint8_t, void (*)(void*)> owned(bytes, bbk_free);
    if (c.read_code == BBK_OK) {
      ASSERT_EQ(size, c.bytes);
      EXPECT_EQ(std::memcmp(bytes, document.data(), size), 0);
    }

    // The cursor fails where the legacy read finds nothing, and otherwise
    // hands out the legacy read's records.
    std::vector<StatusRecord> legacy;
    int32_t progress = 0;
    HeaderInfo info{};
    const bool legacy_read = ConvertJsonFileToBBkStruct(path, &legacy, &progress, nullptr, &info,
                                                        nullptr, nullptr, nullptr, nullptr);
    bbk_status_cursor_t* cursor = nullptr;
    const int opened = bbk_status_cursor_open(file.get(), nullptr, &cursor, nullptr);
    EXPECT_EQ(opened == BBK_OK, legacy_read);
    std::vector<bbk_status_t> records;
    bbk_status_t record;
    while (opened == BBK_OK && bbk_status_cursor_next(cursor, &record, nullptr) == BBK_OK) {
      records.push_back(record);
    }
    bbk_status_cursor_close(cursor);
    ASSERT_EQ(records.size(), legacy.size());
    for (size_t i = 0; i < legacy.size(); ++i) {
      EXPECT_EQ(records[i].time.second, legacy[i].time.wSecond);
      EXPECT_EQ(records[i].speed_kmh, legacy[i].speed);
    }
  }
}

}  // namespace
