/*
 * Checks BSON size arithmetic from the outside in: the range of a declared document size, whether
 * that size fits the bytes held, then the length of single elements. The first two tests use
 * tables of hand-made values. The last builds a document with libbson, walks it with an iterator
 * and compares ElementSize with sums written out by hand, so its table and its appends must stay
 * in the same order.
 */
#include "document/bson_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/owned_bson.h"

namespace bbkconv {
namespace {

// Both ends are inclusive: 1 and 0x0A004000 pass, their outer neighbours 0 and 0x0A004001 fail.
TEST(DeclaredSize, ValidFromOneToTheLimit) {
  struct Case {
    int32_t size;
    bool valid;
  };
  const Case cases[] = {{INT32_MIN, false},  {-1, false},       {0, false},
                        {1, true},           {5, true},         {0x0A004000, true},
                        {0x0A004001, false}, {INT32_MAX, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(IsValidDeclaredSize(c.size), c.valid);
  }
}

TEST(DeclaredSize, DocumentWithinTheHeldBytes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool within;
  };
  // The size word is little-endian, and what fails it is an excess over the held bytes: 6 with 5
  // held fails, 4 with 6 held passes. 0x80000000 reads as INT32_MIN and passes here;
  // IsValidDeclaredSize is the check that refuses it.
  const Case cases[] = {
      {"no size word", {5, 0, 0}, false},
      {"declared size equal to the bytes", {5, 0, 0, 0, 0}, true},
      {"declared size one more than the bytes", {6, 0, 0, 0, 0}, false},
      {"declared size below the bytes", {4, 0, 0, 0, 0, 9}, true},
      {"size word 0x80000000 reads as negative", {0, 0, 0, 0x80, 0}, true},
      {"size word 0x7fffffff", {0xff, 0xff, 0xff, 0x7f, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsDocumentWithin(c.bytes.data(), static_cast<int64_t>(c.bytes.size())), c.within);
  }
}

// Each element is named "v", so it takes 1 type byte and 2 name bytes before
// its value.
TEST(ElementSize, CoversTypeNameAndValue) {
  OwnedBson doc;
  bson_t* d = doc.get();
  bson_oid_t oid;
  bson_oid_init_from_string(&oid, "0123456789abcdef01234567");
  bson_decimal128_t decimal;
  bson_decimal128_from_string("1.5", &decimal);
  bson_t scope;
  bson_init(&scope);
  const uint8_t three[3] = {1, 2, 3};
  struct Case {
    const char* name;
    uint32_t size;
  };
  // A text "ab" is a 4-byte length plus 3 bytes with its NUL. The old binary subtype carries a
  // second length inside the first. Code with scope is a total length, a text length, "x" with its
  // NUL and an empty document: 4 + 4 + 2 + 5.
  const Case cases[] = {
      {"double", 3 + 8},
      {"text \"ab\"", 3 + 4 + 3},
      {"document {}", 3 + 5},
      {"array []", 3 + 5},
      {"binary of 3", 3 + 4 + 1 + 3},
      {"old binary of 3", 3 + 4 + 1 + 4 + 3},
      {"object id", 3 + 12},
      {"boolean", 3 + 1},
      {"date", 3 + 8},
      {"null", 3},
      {"regex a/i", 3 + 2 + 2},
      {"db pointer c", 3 + 4 + 2 + 12},
      {"code \"ab\"", 3 + 4 + 3},
      {"symbol \"ab\"", 3 + 4 + 3},
      {"code x with scope {}", 3 + 4 + 4 + 2 + 5},
      {"int32", 3 + 4},
      {"timestamp", 3 + 8},
      {"int64", 3 + 8},
      {"decimal128", 3 + 16},
      {"max key", 3},
      {"min key", 3},
  };
  bson_t empty;
  bson_init(&empty);
  ASSERT_TRUE(bson_append_double(d, "v", 1, 1.0));
  ASSERT_TRUE(bson_append_utf8(d, "v", 1, "ab", 2));
  ASSERT_TRUE(bson_append_document(d, "v", 1, &empty));
  ASSERT_TRUE(bson_append_array(d, "v", 1, &empty));
  ASSERT_TRUE(bson_append_binary(d, "v", 1, BSON_SUBTYPE_BINARY, three, 3));
  ASSERT_TRUE(bson_append_binary(d, "v", 1, BSON_SUBTYPE_BINARY_DEPRECATED, three, 3));
  ASSERT_TRUE(bson_append_oid(d, "v", 1, &oid));
  ASSERT_TRUE(bson_append_bool(d, "v", 1, true));
  ASSERT_TRUE(bson_append_date_time(d, "v", 1, 5));
  ASSERT_TRUE(bson_append_null(d, "v", 1));
  ASSERT_TRUE(bson_append_regex(d, "v", 1, "a", "i"));
  ASSERT_TRUE(bson_append_dbpointer(d, "v", 1, "c", &oid));
  ASSERT_TRUE(bson_append_code(d, "v", 1, "ab"));
  ASSERT_TRUE(bson_append_symbol(d, "v", 1, "ab", 2));
  ASSERT_TRUE(bson_append_code_with_scope(d, "v", 1, "x", &scope));
  ASSERT_TRUE(bson_append_int32(d, "v", 1, 7));
  ASSERT_TRUE(bson_append_timestamp(d, "v", 1, 1, 2));
  ASSERT_TRUE(bson_append_int64(d, "v", 1, 7));
  ASSERT_TRUE(bson_append_decimal128(d, "v", 1, &decimal));
  ASSERT_TRUE(bson_append_maxkey(d, "v", 1));
  ASSERT_TRUE(bson_append_minkey(d, "v", 1));
  // The appends copied these bytes into doc, so both can go before doc is read.
  bson_destroy(&empty);
  bson_destroy(&scope);

  bson_iter_t iter;
  ASSERT_TRUE(BeginElements(doc.bytes(), &iter));
  // The size word and the closing zero belong to no element.
  uint32_t total = 4 + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(bson_iter_next(&iter));
    EXPECT_EQ(ElementSize(iter), c.size);
    total += c.size;
  }
  EXPECT_FALSE(bson_iter_next(&iter));
  EXPECT_EQ(total, doc.bytes().size);
}

}  // namespace
}  // namespace bbkconv
