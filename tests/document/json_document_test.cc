/*
 * Compares parsed text as canonical extended JSON, which also pins the stored number types:
 * 3000000000 exceeds int32 and becomes an int64, 1.0 stays a double. Empty text gives an empty
 * document, but a lone space is refused, as is a second document after the first.
 */
#include "document/json_document.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace bbkconv {
namespace {

TEST(ParseJsonDocument, AcceptsExactlyOneDocument) {
  struct Case {
    const char* text;
    const char* canonical;  // null: rejected
  };
  const Case cases[] = {
      {"", "{ }"},
      {"{}", "{ }"},
      {"{\"a\": 1} \n", "{ \"a\" : { \"$numberInt\" : \"1\" } }"},
      {"[1, \"x\"]", "{ \"0\" : { \"$numberInt\" : \"1\" }, \"1\" : \"x\" }"},
      {"{\"b\": 3000000000, \"d\": 1.0}",
       "{ \"b\" : { \"$numberLong\" : \"3000000000\" }, \"d\" : { \"$numberDouble\" : \"1.0\" } }"},
      {" ", nullptr},
      {"{\"a\":", nullptr},
      {"{\"a\": 1} x", nullptr},
      {"{\"a\": 1}{\"b\": 2}", nullptr},
      {"1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::shared_ptr<const OwnedBson> doc = ParseJsonDocument(c.text);
    // Rejection is a null pointer, so there is nothing further to read.
    if (c.canonical == nullptr) {
      EXPECT_EQ(doc, nullptr);
      continue;
    }
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(bbkconv_test::CanonicalJson(doc->bytes().data, doc->bytes().size), c.canonical);
  }
}

}  // namespace
}  // namespace bbkconv
