/*
 * Compares two BSON documents by length and raw bytes and builds documents from byte vectors, so a
 * difference in element order or number type fails a test even when the values look equal.
 */
#include "tests/records/document_test_util.h"

#include <cstring>

#include "tests/test_util.h"

namespace bbkconv_test {

::testing::AssertionResult SameDocument(const bson_t* actual, const bson_t* expected) {
  // The lengths are compared first, so memcmp doesn't read past the end of a shorter expected
  // document.
  if (actual->len == expected->len &&
      std::memcmp(bson_get_data(actual), bson_get_data(expected), actual->len) == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "\n  actual:   " << CanonicalJson(bson_get_data(actual), actual->len)
         << "\n  expected: " << CanonicalJson(bson_get_data(expected), expected->len);
}

BsonPtr DocumentFromBytes(const std::vector<uint8_t>& bytes) {
  return BsonPtr(bson_new_from_data(bytes.data(), bytes.size()));
}

}  // namespace bbkconv_test
