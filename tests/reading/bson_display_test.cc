/*
 * Checks the display text of documents built from raw BSON elements: top-level names appear
 * without quotes, nested documents in the quoted form of JSON, and a value holding text that is
 * not UTF-8 as a bare question mark, with the fields after it still shown.
 */
#include "reading/bson_display.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/bson_bytes.h"

namespace bbkconv {
namespace {

using bbkconv_test::Bytes;
using bbkconv_test::Doc;
using bbkconv_test::DocElem;
using bbkconv_test::Int32Elem;
using bbkconv_test::StringElem;

// Passes on doc's own data pointer, so doc must live while the view is in use, as the cases array
// does.
DocumentBytes View(const Bytes& doc) {
  return DocumentBytes{doc.data(), static_cast<uint32_t>(doc.size())};
}

TEST(DocumentDisplayText, ShowsNamesPlainAndValuesAsTheLibraryDoes) {
  struct Case {
    const char* name;
    Bytes doc;
    const char* text;
  };
  const Case cases[] = {
      {"empty", Doc({}), "{}"},
      {"one number", Doc({Int32Elem("n", -3)}), "{ n: -3 }"},
      {"text with a quote", Doc({StringElem("s", "a\"b")}), "{ s: \"a\\\"b\" }"},
      {"nested", Doc({DocElem("o", Doc({Int32Elem("k", 1)}))}), "{ o: { \"k\" : 1 } }"},
      // Local-code-page text (GBK) is not UTF-8, which libbson cannot display.
      {"text that is not UTF-8", Doc({StringElem("s", "\xc4\xe3"), Int32Elem("n", 1)}),
       "{ s: ?, n: 1 }"},
      {"nested text that is not UTF-8", Doc({DocElem("o", Doc({StringElem("s", "\xc4\xe3")}))}),
       "{ o: ? }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DocumentDisplayText(View(c.doc)), c.text);
  }
}

}  // namespace
}  // namespace bbkconv
