/*
 * Holds FieldLookup, which remembers what it learned about a document, to the answers of the plain
 * linear FindDotted. A table of documents and paths is run three ways: through a new lookup,
 * through the linear search, and through a lookup already used for other paths. Remembered state
 * may speed up an answer but must not change it. The last tests separate FindField from FindDotted
 * and show when Reset is required.
 */
#include "document/field_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/bson_view.h"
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
using bbkconv_test::PutFixed32;
using bbkconv_test::StringElem;
using bbkconv_test::View;

// The int32 at name through a fresh lookup, through the linear FindDotted,
// and through a lookup that has already answered other names in the same
// documents; -1 when not found.
struct Answers {
  int32_t fresh, linear, warm;
};
Answers Lookup(const Bytes& doc, const char* name, const std::vector<const char*>& before) {
  // The iterator is taken by reference because the call that sets it is another argument of the
  // same call. It is read in the body, after both arguments are evaluated; a copy could be made
  // before the search has run. On a miss it is not read.
  auto value = [](bool found, const bson_iter_t& it) { return found ? NumberAsInt32(it) : -1; };
  bson_iter_t it;
  Answers a;
  FieldLookup fresh;
  a.fresh = value(fresh.FindDotted(View(doc), name, &it), it);
  a.linear = value(FindDotted(View(doc), name, &it), it);
  FieldLookup warm;
  // Results are dropped here: these searches, hits or misses, just leave state behind in warm.
  for (const char* other : before) warm.FindDotted(View(doc), other, &it);
  a.warm = value(warm.FindDotted(View(doc), name, &it), it);
  return a;
}

// A document of n elements "k0".."k{n-1}" with values 0..n-1, then extra.
Bytes Numbered(int n, std::initializer_list<Bytes> extra) {
  // Four bytes are held for the size word, which can be written once the length is known.
  Bytes out(4, 0);
  for (int i = 0; i < n; ++i) {
    const Bytes e = Int32Elem("k" + std::to_string(i), i);
    out.insert(out.end(), e.begin(), e.end());
  }
  for (const Bytes& e : extra) out.insert(out.end(), e.begin(), e.end());
  out.push_back(0);
  bbkconv_test::SetDeclaredSize(&out, static_cast<int32_t>(out.size()));
  return out;
}

// A string element whose length word runs past the end of any document.
Bytes OverlongStringElem(const std::string& name) {
  Bytes v;
  PutFixed32(&v, 1000);
  v.push_back('a');
  v.push_back(0);
  return Elem(0x02, name, v);
}

TEST(FieldLookup, AnswersAsTheLinearLookup) {
  // Twelve elements more than the index holds. The path "k59" below needs at least 60 elements, so
  // a capacity under 48 would make that case search for a name that is absent.
  const size_t big = FieldIndex::kCapacity + 12;  // answered by scanning
  struct Case {
    const char* name;
    Bytes doc;
    const char* path;
    std::vector<const char*> before;
    int32_t expected;
  };
  // An expected -1 means not found. The paths in before are picked to leave misleading state: a
  // longer name sharing the prefix, a sibling under the same head, or the same key in another
  // array. In the case of two arrays, "gps.1" is looked up before "io.1", and the answer must be 6
  // from "io", not 8.
  const Case cases[] = {
      {"first of equal names", Doc({Int32Elem("a", 1), Int32Elem("a", 2)}), "a", {}, 1},
      {"exact names only",
       Doc({Int32Elem("ab", 1), Int32Elem("abc", 2), Int32Elem("a", 3)}),
       "ab",
       {"abc", "a"},
       1},
      {"a prefix is not the name", Doc({Int32Elem("abc", 2)}), "ab", {}, -1},
      {"the empty name", Doc({Int32Elem("x", 1), Int32Elem("", 7)}), "", {"x"}, 7},
      {"names of equal length and ends",
       Doc({Int32Elem("axca", 1), Int32Elem("ayca", 2)}),
       "ayca",
       {"axca"},
       2},
      {"first of equal names past the index", Numbered(big, {Int32Elem("k3", 99)}), "k3", {}, 3},
      {"last element past the index", Numbered(big, {}), "k59", {"k0"}, 59},
      {"nothing after a refused element",
       Doc({Int32Elem("a", 1), OverlongStringElem("s"), Int32Elem("b", 2)}),
       "b",
       {"a"},
       -1},
      {"before a refused element",
       Doc({Int32Elem("a", 1), OverlongStringElem("s"), Int32Elem("b", 2)}),
       "a",
       {"b"},
       1},
      {"whole dotted name first",
       Doc({DocElem("alarm", Doc({Int32Elem("acc", 2)})), Int32Elem("alarm.acc", 1)}),
       "alarm.acc",
       {"alarm.sensor"},
       1},
      {"head remembered across paths",
       Doc({DocElem("alarm", Doc({Int32Elem("acc", 2), Int32Elem("Ign", 3)}))}),
       "alarm.Ign",
       {"alarm.acc", "alarm.acc"},
       3},
      {"first head of equal names",
       Doc({DocElem("h", Doc({Int32Elem("v", 1)})), DocElem("h", Doc({Int32Elem("v", 2)}))}),
       "h.v",
       {},
       1},
      {"heads of different documents",
       Doc({ArrayElem("io", Doc({Int32Elem("0", 5), Int32Elem("1", 6)})),
            ArrayElem("gps", Doc({Int32Elem("0", 7), Int32Elem("1", 8)}))}),
       "io.1",
       {"io.0", "gps.1", "gps.0"},
       6},
      {"empty head", Doc({DocElem("", Doc({Int32Elem("x", 4)}))}), ".x", {"x"}, 4},
      {"empty container", Doc({DocElem("alarm", Doc({}))}), "alarm.acc", {"alarm.acc"}, -1},
      {"three levels",
       Doc({DocElem("a", Doc({DocElem("b", Doc({Int32Elem("c", 9)}))}))}),
       "a.b.c",
       {"a.b.d", "a.x"},
       9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answers a = Lookup(c.doc, c.path, c.before);
    // The linear answer is checked first, so a wrong expectation in the table shows up apart from
    // a fault in FieldLookup.
    EXPECT_EQ(a.linear, c.expected);
    EXPECT_EQ(a.fresh, c.expected);
    EXPECT_EQ(a.warm, c.expected);
  }
}

TEST(FieldLookup, FindFieldDoesNotFollowDots) {
  const Bytes doc = Doc({DocElem("alarm", Doc({Int32Elem("acc", 1)})), StringElem("s", "x")});
  FieldLookup lookup;
  bson_iter_t it;
  // FindField takes the dot as part of the name, and no element is called "alarm.acc" as a whole.
  // The same lookup object then has to follow the path when asked through FindDotted.
  EXPECT_FALSE(lookup.FindField(View(doc), "alarm.acc", &it));
  ASSERT_TRUE(lookup.FindDotted(View(doc), "alarm.acc", &it));
  EXPECT_EQ(NumberAsInt32(it), 1);
  ASSERT_TRUE(lookup.FindField(View(doc), "s", &it));
  EXPECT_EQ(bson_iter_type(&it), BSON_TYPE_UTF8);
}

TEST(FieldLookup, ResetForgetsBytesThatChanged) {
  Bytes doc = Doc({Int32Elem("a", 1), DocElem("h", Doc({Int32Elem("v", 2)}))});
  FieldLookup lookup;
  bson_iter_t it;
  ASSERT_TRUE(lookup.FindDotted(View(doc), "h.v", &it));
  // Same address, same size, other names.
  const Bytes changed = Doc({Int32Elem("b", 1), DocElem("g", Doc({Int32Elem("v", 2)}))});
  // The copy below writes into the existing storage, so the lengths must agree before it runs.
  ASSERT_EQ(changed.size(), doc.size());
  std::copy(changed.begin(), changed.end(), doc.begin());
  // Address and size are unchanged, so neither can reveal the new content. Whoever rewrites a
  // document in place has to call Reset before the next search, or old positions may be used.
  lookup.Reset();
  EXPECT_FALSE(lookup.FindDotted(View(doc), "h.v", &it));
  EXPECT_FALSE(lookup.FindField(View(doc), "a", &it));
  ASSERT_TRUE(lookup.FindDotted(View(doc), "g.v", &it));
  EXPECT_EQ(NumberAsInt32(it), 2);
}

}  // namespace
}  // namespace bbkconv
