/*
 * Checks the item decoders for alarms, personnel entries, BWC events and three vehicle-bus
 * families by feeding them small BSON documents and comparing the records that come out. Each
 * check writes its input as JSON, converts it to bytes and walks a named array with ForEach, which
 * hands each item to a decoder together with the address of a vector. The bus families are also
 * encoded and decoded back, and decoded through a second accessor, to show that the results agree
 * byte for byte. The time filter and the last "ca" entry time are state outside the decoders'
 * arguments, so tests that depend on them set or clear them before decoding.
 */
#include <bson/bson.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "reading/alarm_decoder.h"
#include "reading/bus_decoders.h"
#include "reading/bwc_event_decoder.h"
#include "reading/decoding_state.h"
#include "reading/personnel_decoder.h"
#include "records/bus_encoders.h"
#include "records/bus_fields.h"
#include "tests/reading/reading_test_util.h"
#include "tests/test_util.h"

namespace bbkconv {
namespace {

using bbkconv_test::AccessorOver;
using bbkconv_test::BsonFromJson;

// The vector travels as an integer, so the compiler cannot check that Record is the type the
// decoder appends. A mismatched pair still compiles and writes through the wrong vector type. The
// bytes sit in a named local because the accessor reads them for as long as ForEach runs.
template <typename Record>
std::vector<Record> DecodeArray(const std::string& json, const char* key,
                                void (*decoder)(CBson*, uintptr_t)) {
  const std::vector<uint8_t> bytes = BsonFromJson(json);
  std::vector<Record> out;
  AccessorOver(bytes)->ForEach(key, decoder, reinterpret_cast<uintptr_t>(&out), nullptr);
  return out;
}

// The items are pasted between the brackets as they are, so the caller passes one JSON object or
// several separated by commas.
std::vector<AlarmRecord> Alarms(const std::string& items) {
  return DecodeArray<AlarmRecord>(R"({"alarms": [)" + items + "]}", "alarms", &DecodeAlarmItem);
}

// Type 26 is the one whose outcome here depends on the span. With both ends given, 49 seconds
// keeps 26, while 50 seconds and 0 seconds both become 1000. With no start there is no span to
// measure and the type stays 26. An item with no type gives no record at all.
TEST(DecodeAlarmItem, TypeAndSpanRules) {
  struct Case {
    const char* name;
    const char* item;
    int expected_count;
    // Read only when one record is expected. The last case shows the 16-bit narrowing: 70000 -
    // 65536 = 4464.
    uint16_t expected_type;
  } cases[] = {
      {"no type, no record", R"({"from": "2016-03-05 10:00:00"})", 0, 0},
      {"short type-26 alarm keeps its type",
       R"({"type": 26, "from": "2016-03-05 10:00:00", "to": "2016-03-05 10:00:49"})", 1, 26},
      {"type-26 alarm of 50 seconds is long",
       R"({"type": 26, "from": "2016-03-05 10:00:00", "to": "2016-03-05 10:00:50"})", 1, 1000},
      {"instantaneous type-26 alarm is long",
       R"({"type": 26, "from": "2016-03-05 10:00:00", "to": "2016-03-05 10:00:00"})", 1, 1000},
      {"type-26 alarm without a start keeps its type",
       R"({"type": 26, "to": "2016-03-05 10:00:00"})", 1, 26},
      {"other types pass", R"({"type": 70000, "from": "2016-03-05 10:00:00"})", 1, 70000 - 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<AlarmRecord> out = Alarms(c.item);
    // The fatal form protects out[0] below, which must not be read from an empty vector.
    ASSERT_EQ(static_cast<int>(out.size()), c.expected_count);
    if (c.expected_count == 1) {
      EXPECT_EQ(out[0].type, c.expected_type);
    }
  }
}

TEST(DecodeAlarmItem, FieldsAndText) {
  const std::vector<AlarmRecord> out = Alarms(
      R"({"type": 5, "from": "2016-03-05 10:00:00", "to": "2016-03-05 10:01:02", "bj": 258, )"
      R"("ch": 3, "step": 4, "utf8": 0, "ainfo": "door \u00e9"})");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].from.wHour, 10);
  EXPECT_EQ(out[0].to.wMinute, 1);
  EXPECT_EQ(out[0].to.wSecond, 2);
  // 258 is 0x102, so keeping the low byte leaves 2.
  EXPECT_EQ(out[0].bj, 2) << "low 8 bits";
  EXPECT_EQ(out[0].ch, 3);
  EXPECT_EQ(out[0].step, 4);
  EXPECT_EQ(out[0].utf8, 0) << "utf8 steers the text and is not stored";
  // U+00E9 is the two bytes C3 A9 in UTF-8, and both arrive unchanged.
  EXPECT_STREQ(out[0].ainfo, "door \xC3\xA9") << "not converted when utf8 is not 1";
}

TEST(DecodeAlarmItem, Utf8TextIsConvertedAndCut) {
  // Has to come before the decoding, because the expected '?' depends on a target character set
  // that has no U+00E9.
  setenv("LC_ALL", "C", 1);
  const std::string long_text(300, 'a');
  const std::vector<AlarmRecord> out =
      Alarms(R"({"type": 5, "utf8": 1, "ainfo": "caf\u00e9 )" + long_text + R"("})");
  // Done ahead of the assertions, since a failing ASSERT leaves the test at once and would carry
  // the setting into later tests.
  unsetenv("LC_ALL");
  ASSERT_EQ(out.size(), 1u);
  // The converted text would be 305 characters long: "caf? " is 5 and the run of 'a' is 300. It is
  // cut to 127.
  EXPECT_EQ(std::strlen(out[0].ainfo), 127u);
  // The two UTF-8 bytes of U+00E9 give a single '?', so the space and the first 'a' follow
  // directly.
  EXPECT_EQ(std::string(out[0].ainfo, 6), "caf? a");
}

// Filter bounds are clock times written as hhmmss numbers, so 80000 to 170000 is 08:00:00 to
// 17:00:00. The span 06:00 to 07:00 ends before the window and is dropped. The span 06:00 to 20:00
// has both ends outside the window but covers it, so it is kept: overlap decides, not the end
// points.
TEST(DecodeAlarmItem, SpanOutsideTheFilterIsDropped) {
  DecodeSession session;
  SetTimeFilterRanges({TimeRange{80000, 170000}});
  EXPECT_TRUE(Alarms(R"({"type": 5, "from": "2016-03-05 06:00:00", "to": "2016-03-05 07:00:00",
                         "ainfo": "x"})")
                  .empty());
  EXPECT_EQ(
      Alarms(R"({"type": 5, "from": "2016-03-05 06:00:00", "to": "2016-03-05 20:00:00"})").size(),
      1u);
}

// The last entry time outlives a single decode. Without the clear, an entry from an earlier test
// with a later time would suppress the entries of this one. It is cleared once per call, so it
// still carries over between the duties of one call.
std::vector<PinfoRecord> Personnel(const std::string& duties) {
  LastCaEntryTime().clear();
  return DecodeArray<PinfoRecord>(R"({"pinfo": [)" + duties + "]}", "pinfo", &DecodePersonnelItem);
}

// One duty becomes four records in a fixed order: the login (kind 1), the two "ca" entries (kind
// 0) and the logout (kind 2). The entries take the login's pid, while the logout takes pid2.
TEST(DecodePersonnelItem, LoginCaEntriesAndLogout) {
  const std::vector<PinfoRecord> out = Personnel(
      R"({"pid": "P1", "lgt": "2016-03-05 08:00:00", "pid2": "P1-out", "lot": "2016-03-05 17:00:00",
          "ca": [{"t": "2016-03-05 09:00:00", "mk": 255},
                 {"t": "2016-03-05 10:00:00", "cid": "C7", "at": 1, "pt": 2, "cat": 3, "ra": 4,
                  "esec": 65541}]})");
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].kind, 1);
  EXPECT_STREQ(out[0].pid, "P1");
  EXPECT_EQ(out[0].time.wHour, 8);
  EXPECT_EQ(out[0].pt, -1) << "255: unset";
  EXPECT_EQ(out[1].kind, 0);
  EXPECT_STREQ(out[1].pid, "P1");
  EXPECT_EQ(out[1].mk, 0) << "mark 255 reads as none";
  EXPECT_EQ(out[1].at, -1) << "no case id: pt and at stay unset";
  EXPECT_EQ(out[1].pt, -1);
  EXPECT_STREQ(out[2].cid, "C7");
  EXPECT_EQ(out[2].at, 1);
  EXPECT_EQ(out[2].pt, 2);
  EXPECT_EQ(out[2].cat, 3);
  EXPECT_EQ(out[2].ra, 4);
  // 65541 - 65536 = 5.
  EXPECT_EQ(out[2].esec, 5) << "low 16 bits";
  EXPECT_EQ(out[3].kind, 2);
  EXPECT_STREQ(out[3].pid, "P1-out");
  EXPECT_EQ(out[3].time.wHour, 17);
}

// Traced in order: A's 10:00:00 is kept, its repeat is not later and is dropped, 09:59:59 is
// earlier, and the empty time yields nothing. B's 09:00:00 is dropped too, because the comparison
// is with A's 10:00:00 and does not start afresh for each pid. B's 11:00:00 passes. Neither duty
// has a login or logout time, so no other kinds appear.
TEST(DecodePersonnelItem, CaTimesOnlyMoveForward) {
  const std::vector<PinfoRecord> out = Personnel(
      R"({"pid": "A", "ca": [{"t": "2016-03-05 10:00:00"}, {"t": "2016-03-05 10:00:00"},
                             {"t": "2016-03-05 09:59:59"}, {"t": ""}]},
         {"pid": "B", "ca": [{"t": "2016-03-05 09:00:00"}, {"t": "2016-03-05 11:00:00"}]})");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_STREQ(out[0].pid, "A");
  EXPECT_STREQ(out[1].pid, "B");
  EXPECT_EQ(out[1].time.wHour, 11);
}

// The login and two entries make three records. The last one being kind 0 shows that the logout is
// what is missing.
TEST(DecodePersonnelItem, LogoutBefore1980IsDropped) {
  const std::vector<PinfoRecord> out = Personnel(
      R"({"pid": "P", "lgt": "2016-03-05 08:00:00", "lot": "1970-01-01 00:00:00",
          "ca": [{"t": "2016-03-05 09:00:00"}, {"t": "2016-03-05 10:00:00"}]})");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].kind, 1);
  EXPECT_EQ(out[2].kind, 0);
}

// The window is 12:00 to 13:00. A duty from 08:00 to 09:00 misses it, and its inner entry at 08:30
// goes with it. A duty from 08:00 to 14:00 covers the window and yields both login and logout,
// although neither of those times lies inside it.
TEST(DecodePersonnelItem, DutyOutsideTheFilterYieldsNothing) {
  DecodeSession session;
  SetTimeFilterRanges({TimeRange{120000, 130000}});
  EXPECT_TRUE(Personnel(R"({"pid": "P", "lgt": "2016-03-05 08:00:00", "lot": "2016-03-05 09:00:00",
                            "ca": [{"t": "2016-03-05 08:30:00"}]})")
                  .empty());
  // A duty that starts before the window and ends after its start is kept.
  EXPECT_EQ(Personnel(R"({"pid": "P", "lgt": "2016-03-05 08:00:00", "lot": "2016-03-05 14:00:00"})")
                .size(),
            2u);
}

TEST(DecodeBwcEventItem, FieldsAndFilter) {
  const std::string kinfo(200, 'k');
  const std::string json =
      R"({"bwcevent": [{"time": "2016-03-05 10:00:00", "ctype": -2, "race": 257,
      "mtype": 65537, "stype": 3, "pid": "P", "bwcs": "S", "mdvrs": "M", "vehicle": "V",
      "did": "D", "ekey": "E", "kinfo": ")" +
      kinfo + R"("}, {"ctype": 1}]})";
  std::vector<BwcEventRecord> out =
      DecodeArray<BwcEventRecord>(json, "bwcevent", &DecodeBwcEventItem);
  ASSERT_EQ(out.size(), 1u) << "an event without a time yields nothing";
  // Unary plus makes a temporary value. EXPECT_EQ binds references to its arguments, and this way
  // it does not bind one to the field itself. The stored -2 reads back as 0xFFFFFFFE because the
  // field is unsigned.
  EXPECT_EQ(+out[0].ctype, 0xFFFFFFFEu);
  // 257 is 256 + 1, and the narrower field keeps the 1. The 65537 given for mtype is reduced to 1
  // in the same way.
  EXPECT_EQ(out[0].race, 1);
  EXPECT_EQ(+out[0].mtype, 1);
  EXPECT_EQ(+out[0].stype, 3);
  EXPECT_STREQ(out[0].ekey, "E");
  // 200 characters go in and 159 come out.
  EXPECT_EQ(std::string(out[0].kinfo), std::string(159, 'k'));

  // The session and filter start here so that the checks above run without this filter. The window
  // ends at 09:00, which leaves the 10:00 event outside, so the same JSON now gives nothing.
  DecodeSession session;
  SetTimeFilterRanges({TimeRange{0, 90000}});
  EXPECT_TRUE(DecodeArray<BwcEventRecord>(json, "bwcevent", &DecodeBwcEventItem).empty());
}

TEST(DecodeBusItems, ConversionsOfEachFamily) {
  const std::vector<TransitBusRecord> can = DecodeArray<TransitBusRecord>(
      R"({"can": [{"time": "2016-03-05 10:00:00", "engineLoad": 12.5, "fire": 2.9,
                   "odoMeter": 9876543210.75, "wipers": 3, "hydraulicLevelLow": 0.5}]})",
      "can", &DecodeTransitBusItem);
  ASSERT_EQ(can.size(), 1u);
  EXPECT_EQ(can[0].engineLoad, 12.5);
  // Fractions are cut off rather than rounded, so 2.9 gives 2.
  EXPECT_EQ(can[0].fire, 2);
  // The value is above 2^32, so it would not survive a detour through 32 bits.
  EXPECT_EQ(can[0].odoMeter, 9876543210);
  EXPECT_EQ(can[0].wipers, 3);
  EXPECT_EQ(can[0].hydraulicLevelLow, 0.5);

  const std::vector<CarBusRecord> hkcan = DecodeArray<CarBusRecord>(
      R"({"hkcan": [{"time": "2016-03-05 10:00:00", "mileage": 4294967297.9, "rpm": -1.5,
                     "coolantTemp": 90}]})",
      "hkcan", &DecodeCarBusItem);
  ASSERT_EQ(hkcan.size(), 1u);
  EXPECT_EQ(hkcan[0].mileage, 1u) << "low 32 bits of the truncated value";
  // -1.5 is truncated to -1, whose low 32 bits are all set.
  EXPECT_EQ(hkcan[0].rpm, 0xFFFFFFFFu);
  EXPECT_EQ(hkcan[0].coolantTemp, 90u);

  const std::vector<ObdRecord> obd = DecodeArray<ObdRecord>(
      R"({"obd": [{"time": "2016-03-05 10:00:00", "Engline_rpm": 3000, "Coolant_temperature": 88.5,
                   "Hand_break_stat": 257, "Normal_accelerator": 7}]})",
      "obd", &DecodeObdItem);
  ASSERT_EQ(obd.size(), 1u);
  EXPECT_EQ(obd[0].Engline_rpm, 3000u);
  EXPECT_EQ(obd[0].Coolant_temperature, 88.5);
  EXPECT_EQ(obd[0].Hand_break_stat, 1);
  EXPECT_EQ(obd[0].Normal_accelerator, 7);

  // The user value 0 stands for a missing vector. ForEach must still report success, so the
  // decoder has to return before it writes.
  std::vector<uint8_t> bytes = BsonFromJson(R"({"can": [{"time": "2016-03-05 10:00:00"}]})");
  EXPECT_TRUE(AccessorOver(bytes)->ForEach("can", &DecodeTransitBusItem, 0, nullptr))
      << "a null vector decodes nothing";
}

// A record whose every field holds a value of its own: doubles with a
// fraction, int32 fields negative, uint32 fields with the top bit set, so
// that each conversion of the table's rules is exercised.
template <typename Record, size_t N>
Record DistinctRecord(const FieldSpec<Record> (&fields)[N]) {
  using Type = typename FieldSpec<Record>::Type;
  Record r;
  // Padding between fields must be zero as well, because ExpectRoundTrip compares whole records
  // with memcmp.
  std::memset(&r, 0, sizeof(r));
  for (size_t i = 0; i < N; ++i) {
    const FieldSpec<Record>& f = fields[i];
    const int n = static_cast<int>(i);
    switch (f.type) {
      case Type::kTime:
        // The third member is the day of the week and the last the milliseconds. Both are 0 here
        // and must come back as 0 for the byte comparison to hold.
        StoreField(f.member.time, SYSTEMTIME{2016, 3, 0, 5, 10, 20, 30, 0}, &r);
        break;
      // A quarter is exact in binary, so the comparison needs no tolerance.
      case Type::kDouble: StoreField(f.member.real, n + 0.25, &r); break;
      case Type::kInt32: StoreField(f.member.int32, -1000 * n - 1, &r); break;
      case Type::kInt64: StoreField(f.member.int64, 9876543210LL + n, &r); break;
      case Type::kUint32:
        // Field 3 gets 0x80000003, for example, which would turn negative if a step on the way
        // treated it as a signed 32-bit value.
        StoreField(f.member.uint32, 0x80000000u + static_cast<uint32_t>(n), &r);
        break;
      case Type::kUint8: StoreField(f.member.uint8, static_cast<uint8_t>(200 + n), &r); break;
    }
  }
  return r;
}

// Encodes records as the items of {"a": [...]}, returning the bytes.
template <typename Record>
std::vector<uint8_t> EncodedItems(bool (*encode)(const std::vector<Record>&, bson_t*),
                                  const std::vector<Record>& records) {
  bson_t* doc = bson_new();
  bson_t array;
  bson_append_array_begin(doc, "a", 1, &array);
  // EXPECT is used because the ASSERT macros return without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(encode(records, &array));
  // The child array has to be closed before the parent's data is read, because closing it is what
  // completes the parent document.
  bson_append_array_end(doc, &array);
  const uint8_t* data = bson_get_data(doc);
  // Copied before bson_destroy, since the data pointer refers to memory that doc owns.
  std::vector<uint8_t> bytes(data, data + doc->len);
  bson_destroy(doc);
  return bytes;
}

// Encode, decode, compare the records, re-encode and compare the bytes.
template <typename Record, size_t N>
void ExpectRoundTrip(const FieldSpec<Record> (&fields)[N],
                     bool (*encode)(const std::vector<Record>&, bson_t*),
                     void (*decode)(CBson*, uintptr_t)) {
  Record zero;
  std::memset(&zero, 0, sizeof(zero));
  // The all-zero record checks the other end of the range, including a time whose members are all
  // 0.
  const std::vector<Record> records = {DistinctRecord(fields), zero};
  const std::vector<uint8_t> bytes = EncodedItems(encode, records);
  std::vector<Record> decoded;
  AccessorOver(bytes)->ForEach("a", decode, reinterpret_cast<uintptr_t>(&decoded), nullptr);
  ASSERT_EQ(decoded.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(std::memcmp(&decoded[i], &records[i], sizeof(Record)), 0) << "record " << i;
  }
  // Comparing bytes as well as records shows that encoding the decoded values again reproduces the
  // same document, with its names, order and element types.
  EXPECT_EQ(EncodedItems(encode, decoded), bytes);
}

TEST(DecodeBusItems, RoundTripOfEachFamily) {
  {
    SCOPED_TRACE("can");
    ExpectRoundTrip(kTransitBusFields, &EncodeTransitBusRecords, &DecodeTransitBusItem);
  }
  {
    SCOPED_TRACE("hkcan");
    ExpectRoundTrip(kCarBusFields, &EncodeCarBusRecords, &DecodeCarBusItem);
  }
  {
    SCOPED_TRACE("obd");
    ExpectRoundTrip(kObdFields, &EncodeObdRecords, &DecodeObdItem);
  }
}

// Decode is a template argument rather than a parameter, so each instance is a plain function with
// the signature ForEach expects. The wrapper is built anew around every item and lives just long
// enough for one Decode call.
template <typename Record, Record (*Decode)(CBson&)>
void DecodeForwarded(CBson* item, uintptr_t user) {
  bbkconv_test::ForwardingAccessor forwarding(item);
  reinterpret_cast<std::vector<Record>*>(user)->push_back(Decode(forwarding));
}

// The records an item decoder makes through the library's accessor equal
// those it makes through the interface alone, field for field.
template <typename Record>
void ExpectSameThroughAnyAccessor(const std::string& items, void (*own)(CBson*, uintptr_t),
                                  void (*forwarded)(CBson*, uintptr_t)) {
  SCOPED_TRACE(items);
  const std::string json = R"({"a": [)" + items + "]}";
  // Both passes start from the same JSON and no expected values are written down: agreement is the
  // whole check, including how many records the odd items produce.
  const std::vector<Record> mine = DecodeArray<Record>(json, "a", own);
  const std::vector<Record> other = DecodeArray<Record>(json, "a", forwarded);
  ASSERT_EQ(mine.size(), other.size());
  for (size_t i = 0; i < mine.size(); ++i) {
    EXPECT_EQ(std::memcmp(&mine[i], &other[i], sizeof(Record)), 0) << "item " << i;
  }
}

// One list serves all three families, each of which looks up its own names in it. Rejected types,
// repeated names and out-of-range numbers therefore meet every decoder.
TEST(DecodeBusItems, AnyAccessorGivesTheSameRecords) {
  // Names out of the writer's order, repeated, of other types, with a '.',
  // and items that are not documents.
  const std::string items =
      R"({"time": "2016-03-05 10:00:00", "systemV24": 24, "vehicleSpeed": 1.5, "fire": "x",
          "vehicleSpeed": 9, "time.x": 1, "odoMeter": {"a": 1}, "wipers": 2.9, "rpm": 7,
          "Engline_rpm": 4294967297, "Speed": -3.5, "Normal_accelerator": 300,
          "Coolant_temperature": 12, "mileage": 1e12, "coolantTemp": true},
         {"time": 20160305, "headLight": 1, "gearPosition": 2, "Hand_break_stat": 1},
         {}, 5, "text")";
  ExpectSameThroughAnyAccessor<TransitBusRecord>(
      items, &DecodeTransitBusItem, &DecodeForwarded<TransitBusRecord, &DecodeTransitBusRecord>);
  ExpectSameThroughAnyAccessor<CarBusRecord>(items, &DecodeCarBusItem,
                                             &DecodeForwarded<CarBusRecord, &DecodeCarBusRecord>);
  ExpectSameThroughAnyAccessor<ObdRecord>(items, &DecodeObdItem,
                                          &DecodeForwarded<ObdRecord, &DecodeObdRecord>);
}

}  // namespace
}  // namespace bbkconv
