#include "tests/records/document_test_util.h"

#include <cstring>

namespace bbkconv_test {

std::string CanonicalJson(const bson_t* doc) {
  size_t length = 0;
  char* text = bson_as_canonical_extended_json(doc, &length);
  if (text == nullptr) return "<not a document>";
  std::string result(text, length);
  bson_free(text);
  return result;
}

::testing::AssertionResult SameDocument(const bson_t* actual, const bson_t* expected) {
  if (actual->len == expected->len &&
      std::memcmp(bson_get_data(actual), bson_get_data(expected), actual->len) == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "\n  actual:   " << CanonicalJson(actual)
                                       << "\n  expected: " << CanonicalJson(expected);
}

BsonPtr DocumentFromBytes(const std::vector<uint8_t>& bytes) {
  return BsonPtr(bson_new_from_data(bytes.data(), bytes.size()));
}

}  // namespace bbkconv_test
