// Hosts call the accessor's methods by their place in the virtual table. This
// test declares the table the way a host does, on its own and without the
// library's header for the class, and calls every method of an accessor from
// CreateBson through it: a method that moved would answer for another.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/bson_bytes.h"
#include "tests/test_util.h"

// Builds an accessor with the extern "C" factory and drives it only through an abstract class
// declared here, so each call is resolved by slot position and not by name. CallEverySlot loads
// one small document and checks the methods against its known contents. The two callbacks write
// what ForEach and ForEachEx hand them into a Visit, whose address travels as an integer argument.
// HostPtr owns the accessors from CreateBson and GetObject. Order matters: the reads of the first
// document must come before LoadJson replaces it.
class HostAccessor;
typedef void (*HostCallback)(HostAccessor* item, uintptr_t user);
typedef void (*HostCallbackEx)(HostAccessor* item, uintptr_t second, uintptr_t first);

// The host's copy of the table, slot by slot.
class HostAccessor {
 public:
  // Declaration order is the contract from here on: inserting, removing or swapping a line shifts
  // the calls below it to other entries. The destructor has its place too, and HostDelete goes
  // through it.
  virtual ~HostAccessor() {}
  virtual HostAccessor* Assign(const HostAccessor* other) = 0;
  // A std::string returned by value crosses the boundary here, so both sides need the same string
  // layout.
  virtual std::string GetString(const char* name) = 0;
  virtual int32_t GetInt(const char* name) = 0;
  virtual int32_t GetLong(const char* name) = 0;
  virtual float GetFloat(const char* name) = 0;
  virtual double GetDouble(const char* name) = 0;
  virtual HostAccessor* GetObject(const char* name) = 0;
  virtual HostAccessor* GetArray(const char* name) = 0;
  virtual int32_t GetArrayItem(int32_t unused) = 0;
  // The test expects these to return the accessor they are called on. Dropping one would move
  // GetArraySize and all that follows it.
  virtual HostAccessor* Reserved1(int32_t, int32_t) = 0;
  virtual HostAccessor* Reserved2(int32_t, int32_t) = 0;
  virtual HostAccessor* Reserved3(int32_t, int32_t) = 0;
  virtual HostAccessor* Reserved4(int32_t, int32_t) = 0;
  virtual HostAccessor* Reserved5(int32_t, int32_t, int32_t) = 0;
  virtual HostAccessor* Reserved6(int32_t, int32_t) = 0;
  virtual HostAccessor* Reserved7(int32_t, int32_t, int32_t) = 0;
  virtual int32_t GetArraySize() = 0;
  virtual int32_t GetVersion() = 0;
  virtual int32_t GetCount(const char* name) = 0;
  virtual bool LoadJson(const char* json, int32_t unused) = 0;
  virtual bool GetRawData(const uint8_t** data, int32_t* size) = 0;
  virtual bool LoadBuffer(const uint8_t* bson, int32_t unused) = 0;
  virtual bool HasField(const char* name) = 0;
  virtual bool HasDottedField(const char* name) = 0;
  virtual bool ForEach(const char* name, HostCallback callback, uintptr_t user,
                       const uint8_t* stop) = 0;
  // The callback receives the two integers in the opposite order: first and second are passed
  // here, but second arrives ahead of first.
  virtual bool ForEachEx(const char* name, HostCallbackEx callback, uintptr_t first,
                         uintptr_t second) = 0;
  virtual bool ToString(std::string* out) = 0;
};

// The factory as a host declares it.
extern "C" HostAccessor* CreateBson();

// Calls through the host's class on the library's object: the sanitizer's
// dynamic-type check would object to exactly what a host does.
#define HOST_SIDE __attribute__((no_sanitize("vptr")))

namespace {

using bbkconv_test::ArrayElem;
using bbkconv_test::Bytes;
using bbkconv_test::Doc;
using bbkconv_test::DocElem;
using bbkconv_test::DoubleElem;
using bbkconv_test::Int32Elem;
using bbkconv_test::LogCapture;
using bbkconv_test::StringElem;

struct Visit {
  std::vector<int32_t> values;
  std::vector<uintptr_t> users;
};

// The null name asks the item for its own value, so walking the array "l" records 4 and then 5.
HOST_SIDE void RecordItem(HostAccessor* item, uintptr_t user) {
  Visit* visit = reinterpret_cast<Visit*>(user);
  visit->values.push_back(item->GetInt(nullptr));
  visit->users.push_back(user);
}

HOST_SIDE void RecordItemEx(HostAccessor* item, uintptr_t second, uintptr_t first) {
  Visit* visit = reinterpret_cast<Visit*>(first);
  visit->values.push_back(item->GetInt(nullptr));
  visit->users.push_back(second);
}

// A deleter of its own, because the virtual call in delete needs the HOST_SIDE attribute, which
// std::default_delete would not carry.
struct HostDelete {
  HOST_SIDE void operator()(HostAccessor* accessor) const { delete accessor; }
};
using HostPtr = std::unique_ptr<HostAccessor, HostDelete>;

// A separate function, so that HOST_SIDE can be attached to the code making the calls. It returns
// void because the ASSERT macros leave with a plain return.
HOST_SIDE void CallEverySlot() {
  HostPtr bson(CreateBson());
  ASSERT_NE(bson, nullptr);
  EXPECT_EQ(bson->GetVersion(), 6);
  EXPECT_EQ(bson->GetArrayItem(0), 0);

  const Bytes doc =
      Doc({DoubleElem("d", 2.5), StringElem("s", "text"), DocElem("o", Doc({Int32Elem("k", 7)})),
           ArrayElem("l", Doc({Int32Elem("0", 4), Int32Elem("1", 5)}))});
  ASSERT_TRUE(bson->LoadBuffer(doc.data(), 0));
  EXPECT_EQ(bson->GetString("s"), "text");
  EXPECT_EQ(bson->GetInt("d"), 2);
  EXPECT_EQ(bson->GetLong("d"), 2);
  EXPECT_EQ(bson->GetFloat("d"), 2.5f);
  EXPECT_EQ(bson->GetDouble("d"), 2.5);
  EXPECT_EQ(bson->GetCount(nullptr), 4);
  EXPECT_EQ(bson->GetCount("l"), 2);
  // The loaded value is a document, so the array size is 0 even though GetCount finds two elements
  // under "l".
  EXPECT_EQ(bson->GetArraySize(), 0);
  EXPECT_EQ(bson->GetArray("l"), nullptr);
  // HasField takes "o.k" as one literal name, while HasDottedField descends into "o" and finds
  // "k".
  EXPECT_FALSE(bson->HasField("o.k"));
  EXPECT_TRUE(bson->HasDottedField("o.k"));

  HostPtr object(bson->GetObject("o"));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetInt("k"), 7);

  const uint8_t* data = nullptr;
  int32_t size = 0;
  EXPECT_TRUE(bson->GetRawData(&data, &size));
  // Equal pointers show that LoadBuffer keeps the caller's bytes and does not copy them, so doc
  // must outlive the reads.
  EXPECT_EQ(data, doc.data());
  EXPECT_EQ(size, static_cast<int32_t>(doc.size()));

  Visit visit;
  EXPECT_TRUE(bson->ForEach("l", &RecordItem, reinterpret_cast<uintptr_t>(&visit), nullptr));
  EXPECT_EQ(visit.values, (std::vector<int32_t>{4, 5}));
  Visit visit_ex;
  EXPECT_TRUE(bson->ForEachEx("l", &RecordItemEx, reinterpret_cast<uintptr_t>(&visit_ex), 99));
  EXPECT_EQ(visit_ex.values, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(visit_ex.users, (std::vector<uintptr_t>{99, 99}));

  std::string text;
  EXPECT_TRUE(object->ToString(&text));
  EXPECT_EQ(text, "{ k: 7 }");

  EXPECT_EQ(bson->Reserved1(1, 2), bson.get());
  EXPECT_EQ(bson->Reserved2(1, 2), bson.get());
  EXPECT_EQ(bson->Reserved3(1, 2), bson.get());
  EXPECT_EQ(bson->Reserved4(1, 2), bson.get());
  EXPECT_EQ(bson->Reserved5(1, 2, 3), bson.get());
  EXPECT_EQ(bson->Reserved6(1, 2), bson.get());
  EXPECT_EQ(bson->Reserved7(1, 2, 3), bson.get());
  EXPECT_EQ(bson->GetString("s"), "text");

  // Assign replaces the target's contents and returns the target: object held the single field "k"
  // and now counts four.
  EXPECT_EQ(object->Assign(bson.get()), object.get());
  EXPECT_EQ(object->GetCount(nullptr), 4);

  // Installed just before LoadJson, so that the one line expected is the one that call writes.
  LogCapture log;
  EXPECT_TRUE(bson->LoadJson("{\"n\": 3}", 0));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"{ n: 3 }"}));
  EXPECT_EQ(bson->GetInt("n"), 3);
  // The exception is a plain C string, so a throw of another type would pass this handler by.
  try {
    bson->GetArrayItem(0);
    ADD_FAILURE() << "GetArrayItem in document mode returned";
  } catch (const char* message) {
    EXPECT_STREQ(message, "Not an Array value!");
  }
}

TEST(AccessorTable, EverySlotAnswersForItsMethod) { CallEverySlot(); }

}  // namespace
