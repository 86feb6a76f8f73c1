#include "document/bson_display.h"

#include <gtest/gtest.h>

#include <string>

#include "document/owned_bson.h"
#include "tests/bson_bytes.h"
#include "tests/document/document_view.h"

namespace bbkconv {
namespace {

using bbkconv_test::ArrayElem;
using bbkconv_test::Bytes;
using bbkconv_test::Doc;
using bbkconv_test::DocElem;
using bbkconv_test::Elem;
using bbkconv_test::Int32Elem;
using bbkconv_test::StringElem;
using bbkconv_test::View;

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

// {"v": {"v": ... {"v": 1}}} with levels containers below the top-level
// document; with in_arrays, {"v": [[... [1]]]}.
Bytes Nested(int levels, bool in_arrays) {
  const char* key = in_arrays ? "0" : "v";
  Bytes doc = Doc({Int32Elem(key, 1)});
  for (int i = 1; i < levels; ++i) doc = Doc({Elem(in_arrays ? 0x04 : 0x03, key, doc)});
  return Doc({Elem(in_arrays ? 0x04 : 0x03, "v", doc)});
}

// libbson's own display of doc's first value, as the whole value in one go.
std::string LibbsonValueText(const Bytes& doc) {
  bson_t view;
  bson_iter_t iter;
  if (!bson_init_static(&view, doc.data(), doc.size()) || !bson_iter_init(&iter, &view) ||
      !bson_iter_next(&iter)) {
    return "<no value>";
  }
  OwnedBson holder;
  bson_append_iter(holder.get(), "0", 1, &iter);
  size_t length = 0;
  OwnedBsonText text(bson_array_as_json(holder.get(), &length));
  if (text.get() == nullptr) return "?";
  return std::string(text.get() + 2, length - 4);
}

// Containers are laid out by the library and only scalars by libbson, so
// that no text of a large container grows in libbson's storage: the text is
// still the one libbson gives for the whole value.
TEST(DocumentDisplayText, LaysOutNestedContainersAsTheLibraryDoes) {
  struct Case {
    const char* name;
    Bytes doc;
    const char* text;  // null: as libbson displays the value
  };
  const Bytes inner = Doc({Int32Elem("a", 1), StringElem("b\"c", "x\ny")});
  const Case cases[] = {
      {"empty document and array",
       Doc({DocElem("o", Doc({DocElem("d", Doc({})), ArrayElem("a", Doc({}))}))}),
       "{ o: { \"d\" : {  }, \"a\" : [  ] } }"},
      {"array of documents", Doc({ArrayElem("v", Doc({DocElem("0", inner), DocElem("1", inner)}))}),
       nullptr},
      {"escaped names and texts", Doc({DocElem("o", inner)}),
       "{ o: { \"a\" : 1, \"b\\\"c\" : \"x\\ny\" } }"},
      {"name that is not UTF-8", Doc({DocElem("o", Doc({Int32Elem("\xc4\xe3", 1)}))}), "{ o: ? }"},
      {"malformed element inside", Doc({DocElem("o", Doc({Elem(0x10, "n", Bytes{1, 0})}))}),
       "{ o: ? }"},
      {"element of an unknown type inside", Doc({DocElem("o", Doc({Elem(0x7E, "n", Bytes{})}))}),
       "{ o: ? }"},
      {"199 levels below the value", Nested(200, false), nullptr},
      {"200 levels below: libbson's limit", Nested(201, false), nullptr},
      {"arrays past the limit", Nested(230, true), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected =
        c.text != nullptr ? c.text : "{ v: " + LibbsonValueText(c.doc) + " }";
    EXPECT_EQ(DocumentDisplayText(View(c.doc)), expected);
  }
  EXPECT_NE(DocumentDisplayText(View(Nested(201, false))).find("{ ... }"), std::string::npos);
}

}  // namespace
}  // namespace bbkconv
