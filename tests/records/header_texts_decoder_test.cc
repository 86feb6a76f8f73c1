/*
 * Runs DecodeHeaderTexts on documents written as extended JSON and checks the text slots of the
 * resulting HeaderInfo. Decoded parses the JSON to BSON, fills the struct with a non-zero pattern,
 * decodes into it and frees the BSON before it returns the struct by value. The tests then read
 * slots as NUL-terminated strings or compare the whole struct with zeros.
 */
#include "records/header_texts_decoder.h"

#include <bson/bson.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace bbkconv {
namespace {

// The header texts decoded from a document given as extended JSON.
HeaderInfo Decoded(const std::string& json) {
  bson_error_t error;
  bson_t* doc = bson_new_from_json(reinterpret_cast<const uint8_t*>(json.data()),
                                   static_cast<ssize_t>(json.size()), &error);
  EXPECT_NE(doc, nullptr) << error.message;
  HeaderInfo info;
  // The 0x5A pattern exposes bytes the decoder leaves alone: the comparison with an all-zero
  // struct below can pass only if the decoder clears the slots it doesn't fill.
  std::memset(&info, 0x5A, sizeof(info));
  // EXPECT_NE lets the function go on after a failure, so a failed parse has to return here,
  // before doc is dereferenced.
  if (doc == nullptr) return info;
  DecodeHeaderTexts(DocumentBytes{bson_get_data(doc), doc->len}, &info);
  bson_destroy(doc);
  return info;
}

TEST(DecodeHeaderTexts, CutsEachTextToItsLength) {
  const std::string id(30, 'i');
  const std::string version(50, 'v');
  const std::string input(20, 'n');
  const HeaderInfo info =
      Decoded(R"({"cmp": ")" + id + R"(", "terid": ")" + id + R"(", "dbv": ")" + version +
              R"(", "dmcu": ")" + version + R"(", "lce": "ABCDEFGHIJKLMNOPQRST", "io": [")" +
              input + R"(", "b"]})");
  // 30 characters come back as 23, 50 as 39 and 20 as 15. These std::string constructors need a
  // NUL right after the cut.
  EXPECT_EQ(std::string(info.cmp), std::string(23, 'i'));
  EXPECT_EQ(std::string(info.terminalId), std::string(23, 'i'));
  EXPECT_EQ(std::string(info.dbv), std::string(39, 'v'));
  EXPECT_EQ(std::string(info.dmcu), std::string(39, 'v'));
  EXPECT_EQ(std::string(info.lce), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(std::string(info.inputNames[0]), std::string(15, 'n'));
  EXPECT_EQ(std::string(info.inputNames[1]), "b");
  EXPECT_EQ(info.inputNames[2][0], '\0');
}

TEST(DecodeHeaderTexts, FieldsThatAreNotTextsLeaveEmptySlots) {
  struct Case {
    const char* name;
    const char* json;
  };
  const Case kCases[] = {
      {"no fields", R"({})"},
      {"numbers", R"({"cmp": 5, "terid": 1.5, "dbv": true, "lce": null, "io": [1, 2]})"},
      {"containers", R"({"cmp": {"a": "x"}, "dmcu": ["x"], "io": {"x": "y"}})"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Cleared with memset because memcmp also compares padding bytes.
    HeaderInfo zero;
    std::memset(&zero, 0, sizeof(zero));
    const HeaderInfo info = Decoded(c.json);
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);
  }
}

TEST(DecodeHeaderTexts, InputNamesFollowTheDottedLookup) {
  // An element named "io.1" is found before the array's element 1; an
  // embedded document with keys "0".."8" serves as well as an array.
  const HeaderInfo info = Decoded(R"({"io.1": "top", "io": {"0": "zero", "1": "one"}})");
  // There is no top-level "io.0", so slot 0 comes from inside "io"; for slot 1 the top-level
  // "io.1" hides "one".
  EXPECT_EQ(std::string(info.inputNames[0]), "zero");
  EXPECT_EQ(std::string(info.inputNames[1]), "top");
}

}  // namespace
}  // namespace bbkconv
