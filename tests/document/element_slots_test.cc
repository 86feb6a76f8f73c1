/*
 * Covers two cooperating parts: NameTable, which turns an element name into its position in a
 * fixed list, and ElementSlots, which passes over a document once and keeps the first element
 * found for each listed name under that position. The slot tests share one table over kNames and
 * refer to slots by number, so reordering that list changes what they ask for. Slots are views
 * into the document given to Fill, which is why the documents are kept in named variables.
 */
#include "document/element_slots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/name_table.h"
#include "tests/bson_bytes.h"
#include "tests/document/document_view.h"

namespace bbkconv {
namespace {

using bbkconv_test::ArrayElem;
using bbkconv_test::Bytes;
using bbkconv_test::Doc;
using bbkconv_test::Elem;
using bbkconv_test::Int32Elem;
using bbkconv_test::PutFixed32;
using bbkconv_test::StringElem;
using bbkconv_test::View;

// The position in this list is the number a lookup returns: "x" is 0, the empty name 4, "un1" 5.
// Two names share their first ten characters, "can_signal", so a comparison of the beginning alone
// cannot tell them apart.
constexpr const char* kNames[] = {"x", "gpstime", "can_signalleft", "can_signalright",
                                  "",  "un1",     "user1",          "temp_carout"};
constexpr size_t kCount = sizeof(kNames) / sizeof(kNames[0]);

// The key copied alone into a heap block of exactly its bytes and NUL, so
// that the sanitizer sees any read past it.
int FindAtBlockEnd(const NameTable& table, const std::string& key, size_t expected) {
  std::unique_ptr<char[]> block(new char[key.size() + 1]);
  std::memcpy(block.get(), key.c_str(), key.size() + 1);
  return table.FindKey(block.get(), key.size() + 1, expected);
}

TEST(NameTable, EveryNameByItsNumberWhateverIsExpected) {
  const NameTable table(kNames, kCount);
  for (size_t number = 0; number < kCount; ++number) {
    const std::string name = kNames[number];
    SCOPED_TRACE(name);
    EXPECT_EQ(table.Find(name.data(), name.size()), static_cast<int>(number));
    // The expected number is a hint that must not change the answer. The loop includes kCount, one
    // past the last name, as a hint that matches nothing.
    for (size_t expected = 0; expected <= kCount; ++expected) {
      EXPECT_EQ(FindAtBlockEnd(table, name, expected), static_cast<int>(number));
      // With room to spare after the NUL, as inside a document.
      const std::string padded = name + std::string(1, '\0') + "01234567890123456789";
      // The length passed is the room available, not the length of the name: for "x" it is 22, and
      // the NUL after the first byte ends the key.
      EXPECT_EQ(table.FindKey(padded.data(), padded.size(), expected), static_cast<int>(number));
    }
  }
}

TEST(NameTable, NamesItDoesNotHold) {
  const NameTable table(kNames, kCount);
  // Prefixes, extensions and names sharing a long first part with held ones.
  for (const std::string key :
       {"gpstim", "gpstimes", "xx", "can_signal", "can_signalle", "can_signallef",
        "can_signallefts", "un", "un2", "user", "temp_carou", "temp_carout_"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(table.Find(key.data(), key.size()), NameTable::kNone);
    // A hint pointing at a similar name must not turn a miss into a match, so "can_signal" is also
    // tried with the numbers of both longer names.
    for (size_t expected = 0; expected <= kCount; ++expected) {
      EXPECT_EQ(FindAtBlockEnd(table, key, expected), NameTable::kNone);
    }
  }
}

const NameTable& SlotNames() {
  static const NameTable table(kNames, kCount);
  return table;
}

// Gives -1 for an empty slot, which stays distinct because the values stored by these tests are
// positive.
int32_t IntIn(const ElementSlots<kCount>& slots, size_t number) {
  const ElementValue* value = slots.Find(number);
  return value != nullptr ? NumberAsInt32(*value) : -1;
}

TEST(ElementSlots, FirstElementOfEachNameInOnePass) {
  const Bytes doc = Doc({Int32Elem("user1", 1), Int32Elem("x", 2), Int32Elem("unknown", 3),
                         Int32Elem("x", 4), StringElem("gpstime", "2026-12-22 00:00:00"),
                         ArrayElem("un1", Doc({Int32Elem("0", 5)})), Int32Elem("", 6)});
  ElementSlots<kCount> slots;
  slots.Fill(View(doc), SlotNames());
  EXPECT_EQ(IntIn(slots, 0), 2) << "the first of equal names";
  EXPECT_EQ(IntIn(slots, 6), 1) << "found out of the table's order";
  EXPECT_EQ(IntIn(slots, 4), 6) << "the empty name";
  EXPECT_EQ(slots.Find(2), nullptr);
  EXPECT_EQ(StringValue(*slots.Find(1)), "2026-12-22 00:00:00");
  const ElementValue* container = slots.Find(5);
  ASSERT_NE(container, nullptr);
  ASSERT_TRUE(HoldsContainer(*container));
  EXPECT_EQ(CountElements(container->container), 1);
  EXPECT_FALSE(slots.saw_dotted_name());

  // Filling again forgets the earlier document.
  const Bytes other = Doc({Int32Elem("alarm.acc", 1), Int32Elem("un1", 7)});
  slots.Fill(View(other), SlotNames());
  EXPECT_EQ(slots.Find(0), nullptr);
  EXPECT_EQ(IntIn(slots, 5), 7);
  EXPECT_TRUE(slots.saw_dotted_name());
}

TEST(ElementSlots, NothingAfterARefusedElement) {
  // A string whose length word runs past the end of the document.
  Bytes overlong;
  PutFixed32(&overlong, 1000);
  overlong.push_back('a');
  overlong.push_back(0);
  const Bytes doc = Doc({Int32Elem("x", 1), Elem(0x02, "s", overlong), Int32Elem("un1", 2)});
  ElementSlots<kCount> slots;
  slots.Fill(View(doc), SlotNames());
  // The element before the bad string is kept. "un1" is well formed, but with the string's end
  // unknown its start cannot be found.
  EXPECT_EQ(IntIn(slots, 0), 1);
  EXPECT_EQ(slots.Find(5), nullptr);
}

TEST(ElementSlots, ADocumentOfNoElements) {
  ElementSlots<kCount> slots;
  const Bytes empty = Doc({});
  slots.Fill(View(empty), SlotNames());
  for (size_t number = 0; number < kCount; ++number) EXPECT_EQ(slots.Find(number), nullptr);
  // A view without bytes is accepted as well and leaves the slots empty.
  slots.Fill(DocumentBytes{}, SlotNames());
  EXPECT_EQ(slots.Find(0), nullptr);
}

}  // namespace
}  // namespace bbkconv
