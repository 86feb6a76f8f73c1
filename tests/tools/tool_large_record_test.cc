// dump writes a record that carries a day's bus values and alarms (far
// larger than the part it renders at once) piece by piece; the text must
// still be libbson's rendering of the whole, byte for byte.
#include <bbkconv/bbk.h>
#include <bson/bson.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"
#include "tests/tools/tool_runner.h"

namespace bbkconv_test {
namespace {

struct BsonText {
  void operator()(char* text) const { bson_free(text); }
};

std::string Render(const bson_t* doc, bool canonical) {
  size_t length = 0;
  const std::unique_ptr<char, BsonText> text(canonical
                                                 ? bson_as_canonical_extended_json(doc, &length)
                                                 : bson_as_relaxed_extended_json(doc, &length));
  return text != nullptr ? std::string(text.get(), length) : std::string();
}

struct LibraryBytes {
  void operator()(uint8_t* bytes) const { bbk_free(bytes); }
};

TEST(ToolLargeRecordTest, DumpOfALargeRecordIsItsWholeRendering) {
  ScratchDir dir;
  // An OBD record every 5 s for two hours: the first sample carries them all.
  RecorderDay day = RecorderDay::Make({2 * 3600, 1, 0, 5, 6, 3});
  const std::string file = dir.File("large.bbk");
  ASSERT_TRUE(day.WriteFull(file));

  bbk_file_t* opened = nullptr;
  ASSERT_EQ(bbk_file_open(file.c_str(), &opened, nullptr), BBK_OK);
  uint8_t* decoded = nullptr;
  size_t size = 0;
  ASSERT_EQ(bbk_file_read_stream(opened, 0, &decoded, &size, nullptr), BBK_OK);
  bbk_file_close(opened);
  const std::unique_ptr<uint8_t, LibraryBytes> bytes(decoded);
  uint32_t length = 0;
  std::memcpy(&length, bytes.get(), sizeof(length));
  bson_t doc;
  ASSERT_TRUE(length <= size && bson_init_static(&doc, bytes.get(), length));

  // The records, each rendered alone, and the largest of them.
  bson_iter_t iter;
  bson_iter_t items;
  ASSERT_TRUE(bson_iter_init_find(&iter, &doc, "bson") && bson_iter_recurse(&iter, &items));
  std::vector<std::pair<const uint8_t*, uint32_t>> records;
  uint32_t largest = 0;
  while (bson_iter_next(&items)) {
    uint32_t item_length = 0;
    const uint8_t* data = nullptr;
    bson_iter_document(&items, &item_length, &data);
    records.emplace_back(data, item_length);
    largest = std::max(largest, item_length);
  }
  ASSERT_GT(largest, 256u * 1024) << "the fixture must hold a record of many parts";

  for (const bool canonical : {false, true}) {
    SCOPED_TRACE(canonical ? "canonical" : "relaxed");
    std::vector<std::string> args = {"dump", file};
    if (canonical) args.push_back("--canonical");
    const ToolResult whole = RunTool(args, dir.path().string());
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    EXPECT_TRUE(whole.out == Render(&doc, canonical) + "\n");

    args.push_back("--ndjson");
    const ToolResult lines = RunTool(args, dir.path().string());
    ASSERT_EQ(lines.exit_code, 0) << lines.err;
    std::string expected;
    for (const auto& [data, size] : records) {
      bson_t record;
      ASSERT_TRUE(bson_init_static(&record, data, size));
      expected += Render(&record, canonical) + "\n";
    }
    EXPECT_TRUE(lines.out == expected);
  }
}

}  // namespace
}  // namespace bbkconv_test
