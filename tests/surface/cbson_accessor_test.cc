// The document accessor as a host sees it: an object from CreateBson, used
// through the public header.
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/bson_bytes.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::ArrayElem;
using bbkconv_test::BoolElem;
using bbkconv_test::Bytes;
using bbkconv_test::DateElem;
using bbkconv_test::Doc;
using bbkconv_test::DocElem;
using bbkconv_test::DoubleElem;
using bbkconv_test::Elem;
using bbkconv_test::Int32Elem;
using bbkconv_test::Int64Elem;
using bbkconv_test::LogCapture;
using bbkconv_test::NullElem;
using bbkconv_test::SetDeclaredSize;
using bbkconv_test::StringElem;

// The caller owns what CreateBson returns, and unique_ptr frees it with a plain delete.
std::unique_ptr<CBson> NewAccessor() { return std::unique_ptr<CBson>(CreateBson()); }

// An accessor over its own copy of the bytes, which live as long as it does.
class Loaded {
 public:
  // LoadBuffer uses the bytes in place, so it gets the member's buffer and not the parameter's.
  // bytes_ is declared before bson_ and is therefore destroyed after it.
  explicit Loaded(Bytes doc) : bytes_(std::move(doc)), bson_(NewAccessor()) {
    EXPECT_TRUE(bson_->LoadBuffer(bytes_.data(), 0));
  }
  CBson* operator->() const { return bson_.get(); }
  CBson& operator*() const { return *bson_; }
  CBson* get() const { return bson_.get(); }

 private:
  Bytes bytes_;
  std::unique_ptr<CBson> bson_;
};

std::string Display(const CBson& bson) {
  std::string text;
  EXPECT_TRUE(bson.ToString(&text));
  return text;
}

// What an enumeration callback saw of each item.
struct SeenItem {
  std::string text;    // ToString
  int32_t count;       // GetCount(nullptr): document-mode items only
  int32_t number;      // GetInt(nullptr): element-mode items only
  std::string string;  // GetString(nullptr): element-mode items only
};

// EXPECT_EQ on vectors of items needs this comparison, and uses the stream operator below to print
// them when they differ.
bool operator==(const SeenItem& a, const SeenItem& b) {
  return a.text == b.text && a.count == b.count && a.number == b.number && a.string == b.string;
}

std::ostream& operator<<(std::ostream& out, const SeenItem& item) {
  return out << "{" << item.text << ", " << item.count << ", " << item.number << ", \""
             << item.string << "\"}";
}

// Shared between a test and Record through the callback's integer user value, so it must outlive
// the ForEach call.
struct Recorder {
  std::vector<SeenItem> items;
  uint8_t* stop = nullptr;
  size_t stop_at = 0;  // sets *stop during this item (1-based); 0: never
};

// Calls each getter whatever the item's mode; one that doesn't apply gives 0 or an empty string,
// which is part of what the tests check.
void Record(CBson* item, uintptr_t user) {
  Recorder* recorder = reinterpret_cast<Recorder*>(user);
  recorder->items.push_back(
      {Display(*item), item->GetCount(nullptr), item->GetInt(nullptr), item->GetString(nullptr)});
  // Runs after the push, so with stop_at 10 the flag is set while the tenth item is being handled.
  if (recorder->stop != nullptr && recorder->items.size() == recorder->stop_at) *recorder->stop = 1;
}

// The library throws a plain string here. The tests use this to tell modes apart: an accessor in
// document mode throws, while one in array or element mode returns 0.
bool ThrowsNotAnArray(const CBson& bson) {
  try {
    bson.GetArrayItem(0);
  } catch (const char* message) {
    return std::strcmp(message, "Not an Array value!") == 0;
  }
  return false;
}

// A new accessor behaves as an empty array: GetArrayItem returns 0 instead of throwing, and the
// raw data is the smallest BSON document, a size word of 5 and a terminating zero.
TEST(NewAccessor, FindsNothingInItsEmptyArrayDocument) {
  std::unique_ptr<CBson> bson = NewAccessor();
  ASSERT_NE(bson, nullptr);
  EXPECT_EQ(bson->GetString("a"), "");
  EXPECT_EQ(bson->GetInt("a"), 0);
  EXPECT_EQ(bson->GetDouble("a"), 0.0);
  EXPECT_EQ(bson->GetCount(nullptr), 0);
  EXPECT_EQ(bson->GetObject("a"), nullptr);
  EXPECT_FALSE(bson->HasField("a"));
  EXPECT_EQ(bson->GetArraySize(), 0);
  EXPECT_EQ(bson->GetVersion(), 6);
  EXPECT_EQ(Display(*bson), "{}");
  EXPECT_EQ(bson->GetArrayItem(0), 0);

  const uint8_t* data = nullptr;
  int32_t size = 0;
  EXPECT_TRUE(bson->GetRawData(&data, &size));
  ASSERT_EQ(size, 5);
  EXPECT_EQ(Bytes(data, data + size), (Bytes{5, 0, 0, 0, 0}));

  Recorder recorder;
  // Walking an empty document succeeds without a call, but asking for a field that isn't there
  // fails.
  EXPECT_TRUE(bson->ForEach(nullptr, &Record, reinterpret_cast<uintptr_t>(&recorder), nullptr));
  EXPECT_FALSE(bson->ForEach("a", &Record, reinterpret_cast<uintptr_t>(&recorder), nullptr));
  EXPECT_TRUE(recorder.items.empty());
}

// At each level the remaining path is first tried as one complete name, wherever that field is
// stored, and is split at a dot only if that fails. For "a.b.c" the inner field "b.c" gives 3
// although b holds a c of 4.
TEST(DottedLookup, WholeNameFirstThenSplitAtEachDot) {
  struct Case {
    const char* name;
    Bytes doc;
    const char* path;
    bool found;
    int32_t value;
  };
  const Case cases[] = {
      {"field named with the whole path wins",
       Doc({Int32Elem("alarm.btpress", 1), DocElem("alarm", Doc({Int32Elem("btpress", 2)}))}),
       "alarm.btpress", true, 1},
      {"whole-path field wins when stored after the document",
       Doc({DocElem("alarm", Doc({Int32Elem("btpress", 2)})), Int32Elem("alarm.btpress", 1)}),
       "alarm.btpress", true, 1},
      {"sub-document", Doc({DocElem("alarm", Doc({Int32Elem("btpress", 2)}))}), "alarm.btpress",
       true, 2},
      {"empty sub-document", Doc({DocElem("alarm", Doc({}))}), "alarm.btpress", false, 0},
      {"number in the middle", Doc({Int32Elem("alarm", 5)}), "alarm.btpress", false, 0},
      {"missing head", Doc({Int32Elem("other", 5)}), "alarm.btpress", false, 0},
      {"first of two equal names", Doc({Int32Elem("a", 1), Int32Elem("a", 2)}), "a", true, 1},
      {"array position in the middle",
       Doc({ArrayElem("list", Doc({DocElem("0", Doc({Int32Elem("x", 1)})),
                                   DocElem("1", Doc({Int32Elem("x", 7)}))}))}),
       "list.1.x", true, 7},
      {"three levels, inner whole name",
       Doc({DocElem("a", Doc({Int32Elem("b.c", 3), DocElem("b", Doc({Int32Elem("c", 4)}))}))}),
       "a.b.c", true, 3},
      {"names are case-sensitive", Doc({Int32Elem("Speed", 5)}), "speed", false, 0},
      {"empty part after the dot", Doc({DocElem("a", Doc({Int32Elem("", 6)}))}), "a.", true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded bson(c.doc);
    // A missing field also reads as 0, so the presence check is what separates a failed lookup
    // from a stored zero.
    EXPECT_EQ(bson->HasDottedField(c.path), c.found);
    EXPECT_EQ(bson->GetInt(c.path), c.value);
  }
}

// Guards against lookup results outliving a document change. Both documents have the same size and
// layout, so neither the address nor the length reveals that the buffer has new content.
TEST(DottedLookup, ReadsTheBytesLoadedOrAssignedLast) {
  Bytes first = Doc({Int32Elem("a", 1), DocElem("h", Doc({Int32Elem("v", 2)}))});
  const Bytes second = Doc({Int32Elem("b", 3), DocElem("g", Doc({Int32Elem("v", 4)}))});
  // The copy below writes into first without growing it, so the sizes must match.
  ASSERT_EQ(first.size(), second.size());
  std::unique_ptr<CBson> bson = NewAccessor();
  ASSERT_TRUE(bson->LoadBuffer(first.data(), 0));
  EXPECT_EQ(bson->GetInt("h.v"), 2);
  // The same buffer, loaded again after its bytes changed.
  std::copy(second.begin(), second.end(), first.begin());
  ASSERT_TRUE(bson->LoadBuffer(first.data(), 0));
  // "h" existed in the old bytes only; anything but 0 would mean a position from the first load
  // was used again.
  EXPECT_EQ(bson->GetInt("h.v"), 0);
  EXPECT_FALSE(bson->HasField("a"));
  EXPECT_EQ(bson->GetInt("g.v"), 4);
  Loaded other(Doc({Int32Elem("a", 5), DocElem("h", Doc({Int32Elem("v", 6)}))}));
  // Assign must replace the document in the same way: h.v is now 6, from the assigned accessor.
  bson->Assign(other.get());
  EXPECT_EQ(bson->GetInt("h.v"), 6);
  EXPECT_TRUE(bson->HasField("a"));
}

// HasField treats its argument as one complete name, while HasDottedField descends into
// sub-documents. Both answer false for null.
TEST(DottedLookup, HasFieldDoesNotFollowDots) {
  Loaded bson(Doc({DocElem("alarm", Doc({Int32Elem("btpress", 1)}))}));
  EXPECT_TRUE(bson->HasField("alarm"));
  EXPECT_FALSE(bson->HasField("alarm.btpress"));
  EXPECT_TRUE(bson->HasDottedField("alarm.btpress"));
  EXPECT_FALSE(bson->HasField(nullptr));
  EXPECT_FALSE(bson->HasDottedField(nullptr));
}

// An int64 keeps its low 32 bits as an int: 4294967297 is 2^32 + 1 and gives 1. A double is cut
// toward zero, so -2.9 gives -2, and one outside the int32 range gives INT32_MIN instead of the
// nearest limit. Booleans, dates and texts read as 0.
TEST(NumericConversion, TruncatesAndKeepsLowBits) {
  struct Case {
    const char* name;
    Bytes element;  // named "v"
    int32_t as_int;
    double as_double;
    const char* as_string;
  };
  const Case cases[] = {
      {"int64 above 32 bits", Int64Elem("v", 4294967297LL), 1, 4294967297.0, ""},
      {"int64 negative", Int64Elem("v", -1), -1, -1.0, ""},
      {"int64 beyond double precision", Int64Elem("v", 9007199254740993LL), 1, 9007199254740992.0,
       ""},
      {"int32", Int32Elem("v", -5), -5, -5.0, ""},
      {"double positive", DoubleElem("v", 2.9), 2, 2.9, ""},
      {"double negative", DoubleElem("v", -2.9), -2, -2.9, ""},
      {"double at int32 max", DoubleElem("v", 2147483647.9), 2147483647, 2147483647.9, ""},
      {"double above int32 range", DoubleElem("v", 3e9), INT32_MIN, 3e9, ""},
      {"double below int32 range", DoubleElem("v", -3e9), INT32_MIN, -3e9, ""},
      {"boolean", BoolElem("v", true), 0, 0.0, ""},
      {"date", DateElem("v", 1000), 0, 0.0, ""},
      {"null", NullElem("v"), 0, 0.0, ""},
      {"text is never a number", StringElem("v", "12"), 0, 0.0, "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded bson(Doc({c.element}));
    EXPECT_EQ(bson->GetInt("v"), c.as_int);
    EXPECT_EQ(bson->GetLong("v"), c.as_int);
    // Exact equality is meant: the stored double comes back unchanged, and the integers convert to
    // the nearest double.
    EXPECT_EQ(bson->GetDouble("v"), c.as_double);
    EXPECT_EQ(bson->GetFloat("v"), static_cast<float>(c.as_double));
    EXPECT_EQ(bson->GetString("v"), c.as_string);
  }
}

// As an int, not-a-number gives the same INT32_MIN as a value out of range; as a double it comes
// through unchanged.
TEST(NumericConversion, NotANumberReadsAsInt32Min) {
  Loaded bson(Doc({DoubleElem("v", std::numeric_limits<double>::quiet_NaN())}));
  EXPECT_EQ(bson->GetInt("v"), INT32_MIN);
  EXPECT_TRUE(std::isnan(bson->GetDouble("v")));
}

TEST(Modes, GettersGiveDefaultsWhereTheyDoNotApply) {
  // Document mode with a null name reads nothing; element mode reads only
  // with a null name.
  Loaded bson(Doc({Int32Elem("n", 4), StringElem("s", "x")}));
  EXPECT_EQ(bson->GetString(nullptr), "");
  EXPECT_EQ(bson->GetInt(nullptr), 0);
  EXPECT_EQ(bson->GetDouble(nullptr), 0.0);
  EXPECT_EQ(bson->GetObject(nullptr), nullptr);
  EXPECT_EQ(bson->GetObject("n"), nullptr);
  EXPECT_EQ(bson->GetCount("n"), 0);
  // LoadBuffer switched the accessor from its initial array mode to document mode, so this call
  // now throws.
  EXPECT_TRUE(ThrowsNotAnArray(*bson));

  struct ElementReads {
    std::string by_name;
    int32_t int_by_name;
    bool has_field;
    int32_t count;
    bool object_null;
    int32_t array_item;
  };
  std::vector<ElementReads> reads;
  // The lambda can't capture, since it has to convert to the callback's function pointer, so the
  // result vector travels as the user value.
  auto inspect = [](CBson* item, uintptr_t user) {
    CBson* object = item->GetObject("n");
    reinterpret_cast<std::vector<ElementReads>*>(user)->push_back(
        {item->GetString("s"), item->GetInt("n"), item->HasDottedField("n"),
         item->GetCount(nullptr), object == nullptr, item->GetArrayItem(0)});
    // GetObject hands ownership to the caller. Null is expected here, and deleting null does
    // nothing.
    delete object;
  };
  EXPECT_TRUE(bson->ForEach(nullptr, inspect, reinterpret_cast<uintptr_t>(&reads), nullptr));
  ASSERT_EQ(reads.size(), 2u);
  // Both fields are plain values, so their items are in element mode, where lookups by name find
  // nothing, even an element's own name.
  for (const ElementReads& r : reads) {
    EXPECT_EQ(r.by_name, "");
    EXPECT_EQ(r.int_by_name, 0);
    EXPECT_FALSE(r.has_field);
    EXPECT_EQ(r.count, 0);
    EXPECT_TRUE(r.object_null);
    EXPECT_EQ(r.array_item, 0);
  }
}

// Documents and arrays arrive as document-mode items with a count and no element key in their
// text. Plain values arrive as element-mode items shown with their key, such as "1: 5". The nested
// array looks like a document with keys 0 and 1, and 2.5 reads as the int 2.
TEST(ForEach, MixedArrayGivesDocumentAndElementItems) {
  Loaded bson(Doc({ArrayElem(
      "list",
      Doc({DocElem("0", Doc({Int32Elem("k", 1)})), Int32Elem("1", 5), StringElem("2", "s"),
           ArrayElem("3", Doc({Int32Elem("0", 2), Int32Elem("1", 3)})), DoubleElem("4", 2.5)}))}));
  Recorder recorder;
  EXPECT_TRUE(bson->ForEach("list", &Record, reinterpret_cast<uintptr_t>(&recorder), nullptr));
  const std::vector<SeenItem> expected = {
      {"{ k: 1 }", 1, 0, ""},       {"1: 5", 0, 5, ""},   {"2: \"s\"", 0, 0, "s"},
      {"{ 0: 2, 1: 3 }", 2, 0, ""}, {"4: 2.5", 0, 2, ""},
  };
  EXPECT_EQ(recorder.items, expected);
}

// The result tells whether the path led to something that can be walked, not whether it had items:
// an empty array gives true with no calls, a string field gives false. The whole document has four
// elements.
TEST(ForEach, NeedsADocumentOrArrayUnderTheName) {
  struct Case {
    const char* name;
    const char* path;
    bool result;
    size_t calls;
  };
  const Case cases[] = {
      {"string field", "s", false, 0},      {"missing field", "missing", false, 0},
      {"empty array", "empty", true, 0},    {"dotted path to an array", "o.l", true, 2},
      {"whole document", nullptr, true, 4},
  };
  Loaded bson(Doc({StringElem("s", "x"), ArrayElem("empty", Doc({})),
                   DocElem("o", Doc({ArrayElem("l", Doc({Int32Elem("0", 1), Int32Elem("1", 2)}))})),
                   Int32Elem("n", 3)}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    EXPECT_EQ(bson->ForEach(c.path, &Record, reinterpret_cast<uintptr_t>(&recorder), nullptr),
              c.result);
    EXPECT_EQ(recorder.items.size(), c.calls);
  }
}

// The flag is set during item 10 of 20, so that item completes and the eleventh isn't visited.
// Since numbering starts at 0, the last one seen holds 9. Stopping early still counts as success.
TEST(ForEach, StopFlagIsReadBeforeEveryElement) {
  std::vector<Bytes> numbers;
  Bytes elements;
  for (int i = 0; i < 20; ++i) {
    const Bytes e = Int32Elem(std::to_string(i), i);
    elements.insert(elements.end(), e.begin(), e.end());
  }
  Bytes array = Doc({elements});
  Loaded bson(Doc({ArrayElem("list", array)}));

  uint8_t stop = 0;
  Recorder recorder;
  recorder.stop = &stop;
  recorder.stop_at = 10;
  EXPECT_TRUE(bson->ForEach("list", &Record, reinterpret_cast<uintptr_t>(&recorder), &stop));
  ASSERT_EQ(recorder.items.size(), 10u);
  EXPECT_EQ(recorder.items.back().number, 9);

  // The flag is still 1 from the first walk, so this one ends before its first item and also
  // returns true.
  Recorder already_stopped;
  EXPECT_TRUE(bson->ForEach("list", &Record, reinterpret_cast<uintptr_t>(&already_stopped), &stop));
  EXPECT_TRUE(already_stopped.items.empty());
}

// The callback's last two arguments arrive swapped: &seen is passed before 77 but received after
// it. Two elements thus record 77, 1, 77, 2. A callback that took them in call order would use 77
// as an address.
TEST(ForEachEx, PassesSecondUserValueThenFirst) {
  Loaded bson(Doc({Int32Elem("a", 1), Int32Elem("b", 2)}));
  std::vector<uintptr_t> seen;
  auto record = [](CBson* item, uintptr_t second, uintptr_t first) {
    auto* out = reinterpret_cast<std::vector<uintptr_t>*>(first);
    out->push_back(second);
    out->push_back(static_cast<uintptr_t>(item->GetInt(nullptr)));
  };
  EXPECT_TRUE(bson->ForEachEx(nullptr, record, reinterpret_cast<uintptr_t>(&seen), 77));
  EXPECT_EQ(seen, (std::vector<uintptr_t>{77, 1, 77, 2}));
  EXPECT_FALSE(bson->ForEachEx("a", record, reinterpret_cast<uintptr_t>(&seen), 77));
}

// A valid document of exactly size bytes: one text element "s" filling it.
Bytes DocumentOfSize(int32_t size) {
  // BSON counts a text's NUL in its length word, so the bytes around the text are 4 + 1 + 2 + 4 +
  // 1 = 12. For size 20 the text takes 8 bytes: seven 'x' and the NUL.
  const size_t text_bytes =
      static_cast<size_t>(size) - 12;  // size word, type, "s\0", length, NUL, end
  Bytes doc;
  doc.reserve(static_cast<size_t>(size));
  bbkconv_test::PutFixed32(&doc, static_cast<uint32_t>(size));
  doc.insert(doc.end(), {0x02, 's', 0});
  bbkconv_test::PutFixed32(&doc, static_cast<uint32_t>(text_bytes));
  doc.resize(doc.size() + text_bytes - 1, 'x');
  // This zero ends the text; the next one ends the document.
  doc.push_back(0);
  doc.push_back(0);
  return doc;
}

// Loading looks at the size word alone. A size of 0, a negative one or one above 0x0A004000 is
// refused and the previous document stays readable; 4, smaller than a real document can be, loads
// and reads as having no elements.
TEST(LoadBuffer, ChecksTheDeclaredSizeOnly) {
  struct Case {
    const char* name;
    int32_t declared;
    bool loads;
  };
  const Case cases[] = {
      {"zero", 0, false},
      {"negative", -1, false},
      {"most negative", INT32_MIN, false},
      {"one above the limit", 0x0A004000 + 1, false},
      {"the empty document", 5, true},
      {"below an empty document", 4, true},
  };
  const Bytes previous = Doc({Int32Elem("kept", 1)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded bson(previous);
    // The buffer has just 5 bytes, so an oversized declaration must be refused from the size word
    // before anything further is read.
    Bytes doc = {0, 0, 0, 0, 0};
    SetDeclaredSize(&doc, c.declared);
    EXPECT_EQ(bson->LoadBuffer(doc.data(), 0), c.loads);
    // "kept" shows which document is current: it reads 1 after a refusal and 0 once the new bytes
    // are in place.
    EXPECT_EQ(bson->GetInt("kept"), c.loads ? 0 : 1);
    EXPECT_EQ(bson->GetCount(nullptr), c.loads ? 0 : 1);
  }
}

// The largest accepted size, roughly 160 MiB. The pointer check afterwards shows that no copy of
// it was made.
TEST(LoadBuffer, AcceptsADocumentOfTheLimitSize) {
  const Bytes doc = DocumentOfSize(0x0A004000);
  Loaded bson(Bytes{5, 0, 0, 0, 0});
  ASSERT_TRUE(bson->LoadBuffer(doc.data(), 0));
  EXPECT_TRUE(bson->HasField("s"));
  EXPECT_EQ(bson->GetCount(nullptr), 1);
  const uint8_t* data = nullptr;
  int32_t size = 0;
  bson->GetRawData(&data, &size);
  EXPECT_EQ(data, doc.data());
  EXPECT_EQ(size, 0x0A004000);
}

TEST(LoadBuffer, UsesTheBytesInPlace) {
  Bytes doc = Doc({Int32Elem("n", 1), DocElem("o", Doc({Int32Elem("k", 2)}))});
  std::unique_ptr<CBson> bson = NewAccessor();
  ASSERT_TRUE(bson->LoadBuffer(doc.data(), 0));
  // A sub-document accessor points into the same buffer as its parent, so doc must outlive both
  // accessors.
  std::unique_ptr<CBson> object(bson->GetObject("o"));
  ASSERT_NE(object, nullptr);
  const uint8_t* data = nullptr;
  int32_t size = 0;
  object->GetRawData(&data, &size);
  EXPECT_EQ(data, doc.data() + 4 + 7 + 3);  // after the size word, "n" and o's type and name
  // A size word of 4, the int32 element of 7 and the terminating zero make 12.
  EXPECT_EQ(size, 12);
  // Skips the size word, the type byte and "n" with its NUL to reach the low byte of the value, so
  // 9 replaces 1.
  doc[4 + 3] = 9;  // the value of "n", changed under the accessor
  EXPECT_EQ(bson->GetInt("n"), 9);
}

// Documents whose elements do not fit their declared size.
TEST(MalformedElements, ReadOnlyWhatLiesWithinTheDocument) {
  Bytes overlong_text = StringElem("s", "abc");
  // Index 3 is the low byte of the length word, after the type byte and the name "s" with its NUL.
  overlong_text[3] = 100;  // the text's length word now runs past the end
  Bytes short_int64 = Doc({Int32Elem("a", 1), Elem(0x12, "l", Bytes{1, 2, 3})});
  Bytes unknown_type = Doc({Int32Elem("a", 1), Elem(0x42, "u", Bytes{1})});
  Bytes outgrown_array = Doc({Int32Elem("a", 1), ArrayElem("l", Doc({Int32Elem("0", 5)}))});
  // Lands on the low byte of the array's own size word, past the parent's size word, "a" and the
  // type and name of "l".
  outgrown_array[4 + 7 + 3] = 0x40;  // the array now declares 64 bytes
  Bytes early_end = Doc({Int32Elem("a", 1), Int32Elem("b", 2)});
  // Zeroes the type byte of "b". The rest of "b" is still there, yet reading must not continue
  // past this byte.
  early_end[4 + 7] = 0;  // a terminating byte before the declared end
  struct Case {
    const char* name;
    Bytes doc;
    size_t visited;
  };
  const Case cases[] = {
      {"text past the end", Doc({Int32Elem("a", 1), overlong_text, Int32Elem("b", 2)}), 1},
      {"int64 cut short", short_int64, 1},
      {"unknown element type", unknown_type, 1},
      {"embedded array larger than its parent", outgrown_array, 1},
      {"terminating byte too early", early_end, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded bson(c.doc);
    Recorder recorder;
    // False reports the damage, although the elements before it have already been passed to the
    // callback.
    EXPECT_FALSE(bson->ForEach(nullptr, &Record, reinterpret_cast<uintptr_t>(&recorder), nullptr));
    EXPECT_EQ(recorder.items.size(), c.visited);
    EXPECT_EQ(bson->GetCount(nullptr), static_cast<int32_t>(c.visited));
    EXPECT_EQ(bson->GetInt("a"), 1);
    // Reading stops at the first bad element, so "b" isn't found even where a complete "b" follows
    // it.
    EXPECT_EQ(bson->GetInt("b"), 0);
    EXPECT_FALSE(bson->HasField("b"));
    EXPECT_EQ(Display(*bson), "{ a: 1 }");
  }
}

// The ending is checked before any element is used, so even the intact "a" isn't readable. Loading
// still succeeds because it looks at the size word alone.
TEST(MalformedElements, FinalByteNotZeroReadsAsNoElements) {
  Bytes doc = Doc({Int32Elem("a", 1)});
  doc.back() = 1;
  std::unique_ptr<CBson> bson = NewAccessor();
  EXPECT_TRUE(bson->LoadBuffer(doc.data(), 0));
  EXPECT_EQ(bson->GetInt("a"), 0);
  EXPECT_EQ(bson->GetCount(nullptr), 0);
  Recorder recorder;
  EXPECT_FALSE(bson->ForEach(nullptr, &Record, reinterpret_cast<uintptr_t>(&recorder), nullptr));
  EXPECT_TRUE(recorder.items.empty());
}

// The log line is the same text that ToString gives. Its spacing depends on depth: top-level names
// are bare, as in a: 1, nested ones are quoted, as in "k" : 1, and a nested empty document is "{
// }" where an empty whole document is "{}".
TEST(LoadJson, ParsesOneWholeDocumentAndLogsItsDisplayText) {
  std::unique_ptr<CBson> bson = NewAccessor();
  LogCapture log;
  ASSERT_TRUE(
      bson->LoadJson("{\"a\": 1, \"b\": 3000000000, \"d\": 2.5, \"s\": \"x\", \"t\": true,"
                     " \"o\": {\"k\": 1}, \"l\": [1, \"y\"], \"e\": {}}",
                     0));
  const std::string expected =
      "{ a: 1, b: 3000000000, d: 2.5, s: \"x\", t: true, o: { \"k\" : 1 }, l: [ 1, \"y\" ], e: {  "
      "} }";
  EXPECT_EQ(log.lines(), (std::vector<std::string>{expected}));
  EXPECT_EQ(Display(*bson), expected);
  // Read as a double because 3000000000 doesn't fit an int32.
  EXPECT_EQ(bson->GetDouble("b"), 3000000000.0);
  EXPECT_EQ(bson->GetString("l.1"), "y");
  EXPECT_TRUE(ThrowsNotAnArray(*bson));
}

// Empty text is accepted and replaces the initial array state, whereas the next test shows that
// text of spaces alone is refused.
TEST(LoadJson, EmptyTextIsTheEmptyDocument) {
  std::unique_ptr<CBson> bson = NewAccessor();
  LogCapture log;
  EXPECT_TRUE(bson->LoadJson("", 0));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"{}"}));
  EXPECT_EQ(bson->GetCount(nullptr), 0);
  EXPECT_TRUE(ThrowsNotAnArray(*bson));  // document mode now
}

// Cut-off text, trailing words, a second document, blanks and null are all refused. A refusal
// changes nothing and writes nothing to the log.
TEST(LoadJson, TextThatIsNotOneDocumentKeepsTheState) {
  const char* const texts[] = {"{\"a\":", "not json", "{\"a\": 1} x", "{\"a\": 1}{\"b\": 2}",
                               "  ",      nullptr};
  for (const char* text : texts) {
    SCOPED_TRACE(text == nullptr ? "null" : text);
    std::unique_ptr<CBson> bson = NewAccessor();
    LogCapture log;
    ASSERT_TRUE(bson->LoadJson("{\"kept\": 4}", 0));
    // The successful load above has logged its own line, which would otherwise hide whether the
    // failing one logs.
    log.Clear();
    EXPECT_FALSE(bson->LoadJson(text, 0));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(bson->GetInt("kept"), 4);
    EXPECT_EQ(bson->GetCount(nullptr), 1);
  }
}

// Parsed JSON has no caller-owned buffer behind it, so an object taken from it must keep the bytes
// alive itself after its parent is gone.
TEST(LoadJson, ObjectsKeepTheParsedDocumentAlive) {
  std::unique_ptr<CBson> bson = NewAccessor();
  LogCapture log;
  ASSERT_TRUE(bson->LoadJson("{\"o\": {\"k\": \"v\"}}", 0));
  std::unique_ptr<CBson> object(bson->GetObject("o"));
  ASSERT_NE(object, nullptr);
  bson.reset();
  EXPECT_EQ(object->GetString("k"), "v");
}

// Assign returns the accessor it was called on, and assigning null leaves the document as it was.
// The mode is copied too: taking over a new accessor brings back array mode, where GetArrayItem
// returns 0 instead of throwing.
TEST(Assign, CopiesModeAndDocument) {
  const Bytes doc = Doc({Int32Elem("n", 8)});
  Loaded source(doc);
  std::unique_ptr<CBson> copy = NewAccessor();
  EXPECT_EQ(copy->Assign(source.get()), copy.get());
  EXPECT_EQ(copy->GetInt("n"), 8);
  EXPECT_TRUE(ThrowsNotAnArray(*copy));
  EXPECT_EQ(copy->Assign(nullptr), copy.get());
  EXPECT_EQ(copy->GetInt("n"), 8);

  std::unique_ptr<CBson> fresh = NewAccessor();
  copy->Assign(fresh.get());
  EXPECT_EQ(copy->GetInt("n"), 0);
  EXPECT_EQ(copy->GetArrayItem(0), 0);  // array mode again
}

TEST(GetRawData, ElementModeGivesTheWholeElement) {
  const Bytes doc = Doc({ArrayElem("l", Doc({Int32Elem("0", 5), StringElem("1", "ab")}))});
  Loaded bson(doc);
  std::vector<Bytes> raw;
  // The bytes are copied out during the callback, so the comparison below doesn't depend on the
  // item outliving its call.
  auto collect = [](CBson* item, uintptr_t user) {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    EXPECT_TRUE(item->GetRawData(&data, &size));
    reinterpret_cast<std::vector<Bytes>*>(user)->push_back(Bytes(data, data + size));
  };
  EXPECT_TRUE(bson->ForEach("l", collect, reinterpret_cast<uintptr_t>(&raw), nullptr));
  // The raw data of an element-mode item is the complete encoded element, with type byte, name and
  // value, and so equals what the element builders produce.
  EXPECT_EQ(raw, (std::vector<Bytes>{Int32Elem("0", 5), StringElem("1", "ab")}));
}

}  // namespace
