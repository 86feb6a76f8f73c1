#include "document/bson_nesting.h"

#include <bbkconv/cbson.h>
#include <bson/bson.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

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
using bbkconv_test::NestedDoc;
using bbkconv_test::PutFixed32;
using bbkconv_test::PutText;
using bbkconv_test::StringElem;
using bbkconv_test::View;

// Where NestedDoc puts level k: each level above it takes a size word, a
// type byte and the name "0".
constexpr uint32_t LevelOffset(int level) { return 7 * static_cast<uint32_t>(level - 1); }
static_assert(LevelOffset(kMaxNestingDepth + 1) == 700, "level 101 starts at offset 700");

Bytes Sized(const std::string& text) {
  Bytes v;
  PutFixed32(&v, static_cast<uint32_t>(text.size() + 1));
  PutText(&v, text);
  return v;
}

// code_with_scope := total:int32le code:string scope:document
Bytes CodeWithScope(const std::string& code, const Bytes& scope) {
  const Bytes text = Sized(code);
  Bytes v;
  PutFixed32(&v, static_cast<uint32_t>(4 + text.size() + scope.size()));
  v.insert(v.end(), text.begin(), text.end());
  v.insert(v.end(), scope.begin(), scope.end());
  return v;
}

// One element of every type libbson reads, each stepped over by its own rule.
std::vector<Bytes> EveryValueType() {
  Bytes binary;
  PutFixed32(&binary, 3);
  binary.insert(binary.end(), {0x00, 'a', 'b', 'c'});
  Bytes regex;
  PutText(&regex, "a+");
  PutText(&regex, "i");
  Bytes pointer = Sized("coll");
  pointer.insert(pointer.end(), 12, 0x33);  // no type byte, should a step be one short
  return {
      Elem(0x01, "double", Bytes(8, 0)),
      StringElem("utf8", "text"),
      DocElem("document", Doc({Int32Elem("n", 1)})),
      ArrayElem("array", Doc({Int32Elem("0", 1)})),
      Elem(0x05, "binary", binary),
      Elem(0x06, "undefined", {}),
      Elem(0x07, "oid", Bytes(12, 0x33)),
      Elem(0x08, "bool", {1}),
      Elem(0x09, "date", Bytes(8, 0)),
      Elem(0x0A, "null", {}),
      Elem(0x0B, "regex", regex),
      Elem(0x0C, "dbpointer", pointer),
      Elem(0x0D, "code", Sized("f()")),
      Elem(0x0E, "symbol", Sized("s")),
      Elem(0x0F, "codewscope", CodeWithScope("g()", Doc({Int32Elem("x", 1)}))),
      Elem(0x10, "int32", Bytes(4, 0)),
      Elem(0x11, "timestamp", Bytes(8, 0)),
      Elem(0x12, "int64", Bytes(8, 0)),
      Elem(0x13, "decimal128", Bytes(16, 0)),
      Elem(0x7F, "maxkey", {}),
      Elem(0xFF, "minkey", {}),
  };
}

// A document of elements followed by the element "deep" holding nested;
// *nested_at is where nested starts.
Bytes DocEndingIn(std::vector<Bytes> elements, const Bytes& nested, uint32_t* nested_at) {
  uint32_t at = 4;
  for (const Bytes& e : elements) at += static_cast<uint32_t>(e.size());
  *nested_at = at + 1 + 5;  // type byte, "deep" and its NUL
  Bytes out(4, 0);
  elements.push_back(DocElem("deep", nested));
  for (const Bytes& e : elements) out.insert(out.end(), e.begin(), e.end());
  out.push_back(0);
  bbkconv_test::SetDeclaredSize(&out, static_cast<int32_t>(out.size()));
  return out;
}

bool LibbsonValidates(const Bytes& doc) {
  bson_t bson;
  return bson_init_static(&bson, doc.data(), doc.size()) &&
         bson_validate(&bson, BSON_VALIDATE_NONE, nullptr);
}

// The deepest level of a container that libbson's iterators open, walking
// no deeper than one level past the limit.
int DeepestOpened(const uint8_t* data, uint32_t size, int level) {
  bson_iter_t iter;
  if (!bson_iter_init_from_data(&iter, data, size)) return level - 1;
  if (level > kMaxNestingDepth) return level;
  int deepest = level;
  while (bson_iter_next(&iter)) {
    const uint8_t* child = nullptr;
    uint32_t child_size = 0;
    uint32_t code_length = 0;
    if (BSON_ITER_HOLDS_DOCUMENT(&iter)) {
      bson_iter_document(&iter, &child_size, &child);
    } else if (BSON_ITER_HOLDS_ARRAY(&iter)) {
      bson_iter_array(&iter, &child_size, &child);
    } else if (BSON_ITER_HOLDS_CODEWSCOPE(&iter)) {
      bson_iter_codewscope(&iter, &code_length, &child_size, &child);
    } else {
      continue;
    }
    deepest = std::max(deepest, DeepestOpened(child, child_size, level + 1));
  }
  return deepest;
}

TEST(IsNestingWithinLimit, MeasuresLevelsOfDocumentsAndArrays) {
  struct Case {
    const char* name;
    Bytes doc;
    bool within;
    uint32_t offset;  // of the first container past the limit
  };
  const Bytes status = Doc({ArrayElem(
      "bson", Doc({DocElem("0", Doc({StringElem("gpstime", "2016-03-05 08:00:01"),
                                     DocElem("alarm", Doc({Int32Elem("acc", 1)}))}))}))});
  const Case cases[] = {
      {"empty document", Doc({}), true, 0},
      {"status document, level 4", status, true, 0},
      {"documents at the limit", NestedDoc(kMaxNestingDepth), true, 0},
      {"arrays at the limit", NestedDoc(kMaxNestingDepth, 0x04), true, 0},
      {"one level past", NestedDoc(kMaxNestingDepth + 1), false, 700},
      {"a hundred thousand documents", NestedDoc(100000), false, 700},
      {"a hundred thousand arrays", NestedDoc(100000, 0x04), false, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t offset = 0;
    EXPECT_EQ(IsNestingWithinLimit(View(c.doc), &offset), c.within);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(IsNestingWithinLimit(View(c.doc), nullptr), c.within);
  }
  // What is accepted, libbson's recursive validation takes.
  EXPECT_TRUE(LibbsonValidates(NestedDoc(kMaxNestingDepth)));
}

TEST(IsNestingWithinLimit, StepsOverEveryValueType) {
  uint32_t nested_at = 0;
  const Bytes at_limit = DocEndingIn(EveryValueType(), NestedDoc(kMaxNestingDepth - 1), &nested_at);
  ASSERT_TRUE(LibbsonValidates(at_limit)) << "every value is well formed";
  EXPECT_TRUE(IsNestingWithinLimit(View(at_limit), nullptr));

  const Bytes past = DocEndingIn(EveryValueType(), NestedDoc(kMaxNestingDepth), &nested_at);
  uint32_t offset = 0;
  EXPECT_FALSE(IsNestingWithinLimit(View(past), &offset));
  EXPECT_EQ(offset, nested_at + LevelOffset(kMaxNestingDepth));
}

TEST(IsNestingWithinLimit, CountsACodeScopeAsALevel) {
  // The scope starts after the type byte, "c" and its NUL, the total word,
  // the code's length word and "x" with its NUL.
  constexpr uint32_t kScopeAt = 4 + 1 + 2 + 4 + 4 + 2;
  const Bytes at_limit = Doc({Elem(0x0F, "c", CodeWithScope("x", NestedDoc(99)))});
  ASSERT_TRUE(LibbsonValidates(at_limit));
  EXPECT_TRUE(IsNestingWithinLimit(View(at_limit), nullptr));

  const Bytes past = Doc({Elem(0x0F, "c", CodeWithScope("x", NestedDoc(100)))});
  uint32_t offset = 0;
  EXPECT_FALSE(IsNestingWithinLimit(View(past), &offset));
  EXPECT_EQ(offset, kScopeAt + LevelOffset(kMaxNestingDepth));
}

// Nesting that no libbson reader reaches is not measured; nesting that one
// reaches always is, after any damage it steps over.
TEST(IsNestingWithinLimit, MeasuresOnlyWhatAReaderReaches) {
  const Bytes deep = NestedDoc(kMaxNestingDepth + 1);
  uint32_t nested_at = 0;
  struct Case {
    const char* name;
    Bytes doc;
    bool within;
  };
  Bytes unentered = deep;
  unentered[LevelOffset(2) + 5 + 8 * (kMaxNestingDepth - 1) - 1] = 1;  // level 2's final byte
  Bytes oversized = deep;
  oversized[LevelOffset(2) + 3] = 0x7F;  // level 2 declares more than level 1 holds
  Bytes unended = deep;
  unended.back() = 1;
  const Case cases[] = {
      {"after an element of unknown type",
       DocEndingIn({Elem(0x20, "unknown", {})}, deep, &nested_at), true},
      {"after a text longer than its document",
       DocEndingIn({Elem(0x02, "s", {0xE8, 0x03, 0, 0, 'x', 0})}, deep, &nested_at), true},
      {"inside a container whose final byte is not 0", unentered, true},
      {"inside a container larger than its parent", oversized, true},
      {"inside a document whose final byte is not 0", unended, true},
      {"after a damaged container, in its parent",
       DocEndingIn({DocElem("damaged", Doc({Elem(0x20, "unknown", {})}))}, deep, &nested_at),
       false},
      {"after a container that is not entered",
       DocEndingIn({DocElem("unended", Bytes{5, 0, 0, 0, 1})}, deep, &nested_at), false},
      {"after a container too small to open, stepped over by its size",
       DocEndingIn({DocElem("small", Bytes{4, 0, 0, 0})}, deep, &nested_at), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsNestingWithinLimit(View(c.doc), nullptr), c.within);
    EXPECT_EQ(
        DeepestOpened(c.doc.data(), static_cast<uint32_t>(c.doc.size()), 1) <= kMaxNestingDepth,
        c.within)
        << "as libbson's iterators reach";
  }
  EXPECT_TRUE(IsNestingWithinLimit(DocumentBytes{}, nullptr));
}

// Every change of one byte of the values before a nesting at or past the
// limit: the scan finds a container past the limit exactly when libbson's
// iterators open one, so that it steps over each value as libbson does and
// refuses it where libbson does.
TEST(IsNestingWithinLimit, AgreesWithLibbsonOnEveryByteChange) {
  for (const int nested : {kMaxNestingDepth - 1, kMaxNestingDepth}) {
    SCOPED_TRACE(nested);
    uint32_t nested_at = 0;
    const Bytes doc = DocEndingIn(EveryValueType(), NestedDoc(nested), &nested_at);
    for (uint32_t at = 4; at < nested_at; ++at) {
      for (const int value :
           {0x00, 0x01, 0x02, 0x04, 0x05, 0x0E, 0x7F, 0x80, 0xFF, doc[at] + 1, doc[at] - 1}) {
        Bytes changed = doc;
        changed[at] = static_cast<uint8_t>(value);
        const bool opened_past =
            DeepestOpened(changed.data(), static_cast<uint32_t>(changed.size()), 1) >
            kMaxNestingDepth;
        ASSERT_EQ(IsNestingWithinLimit(View(changed), nullptr), !opened_past)
            << "byte " << at << " set to " << value;
      }
    }
  }
}

// The accessor reads a document of any depth without recursion, but gives
// no display text for one nested past the limit.
TEST(AccessorNesting, DisplaysNoDocumentPastTheLimit) {
  const Bytes deep = NestedDoc(100000);
  std::unique_ptr<CBson> accessor(CreateBson());
  ASSERT_TRUE(accessor->LoadBuffer(deep.data(), 0));
  std::string text = "kept";
  EXPECT_FALSE(accessor->ToString(&text));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(accessor->GetCount(nullptr), 1);
  EXPECT_TRUE(accessor->HasDottedField("0.0.0.0"));

  std::unique_ptr<CBson> inner(accessor->GetObject("0.0"));
  ASSERT_NE(inner, nullptr);
  EXPECT_FALSE(inner->ToString(&text));
  int items = 0;
  struct Visit {
    int* items;
    bool displayed;
  } visit{&items, true};
  EXPECT_TRUE(accessor->ForEach(
      nullptr,
      [](CBson* item, uintptr_t user) {
        auto* v = reinterpret_cast<Visit*>(user);
        std::string item_text;
        ++*v->items;
        v->displayed = item->ToString(&item_text);
      },
      reinterpret_cast<uintptr_t>(&visit), nullptr));
  EXPECT_EQ(items, 1);
  EXPECT_FALSE(visit.displayed);
}

TEST(AccessorNesting, DisplaysADocumentAtTheLimit) {
  const Bytes at_limit = NestedDoc(kMaxNestingDepth);
  std::unique_ptr<CBson> accessor(CreateBson());
  ASSERT_TRUE(accessor->LoadBuffer(at_limit.data(), 0));
  std::string text;
  ASSERT_TRUE(accessor->ToString(&text));
  // The top-level name plain, the 98 below it in libbson's form: none of
  // the levels is cut short.
  EXPECT_EQ(text.rfind("{ 0: { \"0\" : ", 0), 0u) << text.substr(0, 40);
  size_t names = 0;
  for (size_t at = text.find("\"0\" : "); at != std::string::npos;
       at = text.find("\"0\" : ", at + 1)) {
    ++names;
  }
  EXPECT_EQ(names, static_cast<size_t>(kMaxNestingDepth - 2));
  EXPECT_EQ(text.find("..."), std::string::npos);
}

TEST(AccessorNesting, LoadJsonRefusesDeepText) {
  std::string json;
  for (int i = 0; i < 1000; ++i) json += "{\"a\":";
  json += "1" + std::string(1000, '}');
  const Bytes doc = Doc({Int32Elem("n", 7)});
  std::unique_ptr<CBson> accessor(CreateBson());
  ASSERT_TRUE(accessor->LoadBuffer(doc.data(), 0));
  EXPECT_FALSE(accessor->LoadJson(json.c_str(), 0));
  EXPECT_EQ(accessor->GetInt("n"), 7) << "the accessor is left as it was";
}

}  // namespace
}  // namespace bbkconv
