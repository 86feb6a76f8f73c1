/*
 * Checks how one status document becomes a status record plus the alarm, bus and OBD records found
 * inside it. The helpers turn JSON into a "bson" array, point a context at empty vectors and let
 * ForEach call the decoder for each item, so a test sees all outputs of a decode side by side. The
 * tests cover the plain values, the two forms in which alarms are stored, the input names and
 * levels, and the bus keys. They also cover the two ways a record can be dropped, the time filter
 * and the last-time guard, both of which are state shared beyond a single decode. One large
 * comparison runs the decoders through two accessors and demands equal records and log lines.
 */
#include "reading/status_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reading/decoding_state.h"
#include "tests/reading/reading_test_util.h"
#include "tests/test_util.h"

namespace bbkconv {
namespace {

using bbkconv_test::AccessorOver;
using bbkconv_test::BsonFromJson;
using bbkconv_test::LogCapture;

// Collects everything one decode can append. A record may be dropped while its alarms or bus
// values are kept, so the vectors need not have matching sizes.
struct Decoded {
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
  std::vector<TransitBusRecord> can;
  std::vector<ObdRecord> obd;
};

// The context holds bare pointers into out, so out must stay in place until ForEach has returned.
// The decoder must be one that reads its user value as a StatusDecodeContext, because the integer
// cast hides the type.
Decoded DecodeItems(const std::string& items, int32_t format_selector = 0,
                    ForEachCallback decoder = &DecodeStatusRecord) {
  const std::vector<uint8_t> bytes = BsonFromJson(R"({"bson": [)" + items + "]}");
  Decoded out;
  StatusDecodeContext context;
  context.status_out = &out.status;
  context.format_selector = format_selector;
  context.alarm_out = &out.alarms;
  context.can_out = &out.can;
  context.obd_out = &out.obd;
  AccessorOver(bytes)->ForEach("bson", decoder, reinterpret_cast<uintptr_t>(&context), nullptr);
  return out;
}

// Has the shape of an item callback, so DecodeItems can take it in place of the normal decoder.
// The user value must be the address of a StatusDecodeContext.
void DecodeThroughForwarding(CBson* item, uintptr_t user) {
  bbkconv_test::ForwardingAccessor forwarding(item);
  DecodeStatus(forwarding, reinterpret_cast<StatusDecodeContext*>(user));
}

// Counterpart for the compact form. Its user value is a CompactDecodeContext, so it belongs with
// DecodeCompactItems and not with DecodeItems.
void DecodeCompactThroughForwarding(CBson* item, uintptr_t user) {
  bbkconv_test::ForwardingAccessor forwarding(item);
  DecodeCompactStatus(forwarding, reinterpret_cast<CompactDecodeContext*>(user));
}

// The alarms get a vector because the context has a place for them, but they are discarded on
// return, so callers compare the status records alone.
std::vector<CompactStatusRecord> DecodeCompactItems(const std::string& item,
                                                    ForEachCallback decoder) {
  const std::vector<uint8_t> bytes = BsonFromJson(R"({"bson": [)" + item + "]}");
  std::vector<CompactStatusRecord> status;
  std::vector<AlarmRecord> alarms;
  CompactDecodeContext context;
  context.status_out = &status;
  context.alarm_out = &alarms;
  AccessorOver(bytes)->ForEach("bson", decoder, reinterpret_cast<uintptr_t>(&context), nullptr);
  return status;
}

// Keeps the order of the records, so comparing the result also checks the order in which the
// decoder emitted them.
std::vector<uint16_t> Types(const std::vector<AlarmRecord>& alarms) {
  std::vector<uint16_t> types;
  for (const AlarmRecord& a : alarms) types.push_back(a.type);
  return types;
}

TEST(DecodeStatusRecord, CommonValuesWithUnitsAsStored) {
  const Decoded d = DecodeItems(R"({"gpstime": "2016-03-05 07:08:09", "x": 0.5, "temp_terin": 100.0,
      "temp_carout": -3.5, "cspeed": 70, "gps": [114.5, 22.25], "speed": 160, "direction": 359,
      "voltage": 12.5, "alarm": {}})");
  ASSERT_EQ(d.status.size(), 1u);
  const StatusRecord& r = d.status[0];
  EXPECT_EQ(r.time.wYear, 2016);
  EXPECT_EQ(r.time.wSecond, 9);
  // x is present while y and z are absent, so one axis is enough to mark the group valid.
  EXPECT_EQ(r.gsensorValid, 1);
  EXPECT_EQ(r.gx, 0.5f);
  EXPECT_EQ(r.gy, 0.0f) << "a missing axis reads as 0";
  EXPECT_EQ(r.tempInValid, 1);
  EXPECT_EQ(r.tempIn, 100.0f);
  EXPECT_EQ(r.tempOut, -3.5f);
  EXPECT_EQ(r.tempUnit, 0);
  EXPECT_EQ(r.cspeedValid, 1);
  EXPECT_EQ(r.cspeed, 70);
  EXPECT_EQ(r.gpsValid, 1);
  // Unary plus hands EXPECT_EQ a temporary instead of a reference to the field.
  EXPECT_EQ(+r.gps0, 114.5);
  EXPECT_EQ(+r.gps1, 22.25);
  EXPECT_EQ(r.speed, 160);
  EXPECT_EQ(r.speedUnit, 0);
  EXPECT_EQ(r.direction, 359);
  EXPECT_EQ(r.voltage, 12.5f);
}

// Shows the order of the alarm records when several keys are set at once: 13 for each of the two
// button keys, 17 for acc, 1000 for Ign and 7 for user3. The sensor key sets a bit but adds no
// record. Keys holding 0 count as not set, while the 2 under Ign counts as set.
TEST(DecodeStatusRecord, AlarmObjectGivesBitsInputsAndAlarmRecords) {
  const Decoded d = DecodeItems(R"({"gpstime": "2016-03-05 07:08:09", "alarm": {
      "sensor": 1, "acc": 1, "Ign": 2, "speedlow": 0, "user3": 1, "user4": 0,
      "un1": "door-name-longer-than-15", "un3": "three",
      "btevent1": 1, "btpress": 1, "un9": "ABCDE"}})");
  ASSERT_EQ(d.status.size(), 1u);
  const StatusRecord& r = d.status[0];
  // Bits 0, 1 and 12 come from sensor, acc and Ign, giving 1 + 2 + 4096 = 4099. The user and
  // button keys leave this mask alone.
  EXPECT_EQ(r.alarmBits, (1u << 0) | (1u << 1) | (1u << 12));
  EXPECT_EQ(Types(d.alarms), (std::vector<uint16_t>{13, 13, 17, 1000, 7}));
  // Alarms from this form have no times of their own. Both ends are taken from the status time
  // 07:08:09.
  EXPECT_EQ(d.alarms[0].from.wSecond, 9);
  EXPECT_EQ(d.alarms[0].to.wMinute, 8);
  EXPECT_EQ(r.inputsValid, 1);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i + 1);
    // Index 2 is user3 and index 8 is the button. For an input in alarm the level equals the alarm
    // level, and for the others the two differ.
    const bool in_alarm = i == 2 || i == 8;
    EXPECT_EQ(r.inputLevel[i], in_alarm ? 1 : 0);
    EXPECT_EQ(r.inputAlarmLevel[i], 1);
  }
  // 15 characters are kept of a 24-character name.
  EXPECT_STREQ(r.inputNames[0], "door-name-longe");
  EXPECT_STREQ(r.inputNames[2], "three");
  EXPECT_STREQ(r.inputNames[8], "ABC") << "the button's name keeps 3 characters";
}

// The numeric names map to one bit below their number, so "7" is bit 6 and "12" is bit 11, and Ign
// follows at bit 12. An empty type list means the key sets its bit without producing an alarm
// record.
TEST(DecodeStatusRecord, EachAlarmBitByItsName) {
  const struct {
    const char* name;
    int bit;
    std::vector<uint16_t> types;
  } cases[] = {{"sensor", 0, {}},     {"acc", 1, {17}},    {"speedhigh", 2, {15}},
               {"speedlow", 3, {14}}, {"temphigh", 4, {}}, {"templow", 5, {}},
               {"7", 6, {}},          {"8", 7, {}},        {"9", 8, {}},
               {"10", 9, {}},         {"11", 10, {}},      {"12", 11, {}},
               {"Ign", 12, {1000}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = DecodeItems(std::string(R"({"gpstime": "2016-03-05 07:08:09", "alarm": {")") +
                                  c.name + R"(": 1}})");
    ASSERT_EQ(d.status.size(), 1u);
    EXPECT_EQ(d.status[0].alarmBits, 1u << c.bit);
    EXPECT_EQ(Types(d.alarms), c.types);
  }
}

// Input n fills slot n - 1 and raises alarm type n + 4, so user1 gives 5 and user8 gives 12. The
// other slots must stay untouched. Slot 9 is left out because its name depends on the button keys.
TEST(DecodeStatusRecord, InputsByTheirUserAndNameKeys) {
  for (int input = 1; input <= 8; ++input) {
    SCOPED_TRACE(input);
    const std::string n = std::to_string(input);
    const Decoded d = DecodeItems(R"({"gpstime": "2016-03-05 07:08:09", "alarm": {"user)" + n +
                                  R"(": 1, "un)" + n + R"(": "name)" + n + R"("}})");
    ASSERT_EQ(d.status.size(), 1u);
    const StatusRecord& r = d.status[0];
    EXPECT_EQ(Types(d.alarms), std::vector<uint16_t>{static_cast<uint16_t>(input + 4)});
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(r.inputLevel[i], i == input - 1 ? 1 : 0);
      EXPECT_STREQ(r.inputNames[i], i == input - 1 ? ("name" + n).c_str() : "");
    }
  }
}

// The decoder reads the library's own accessor with one lookup per field
// where the interface takes two; both must give the same records.
TEST(DecodeStatusRecord, AnyAccessorGivesTheSameRecords) {
  const char* cases[] = {
      R"({"gpstime": "2016-03-05 07:08:09", "y": 2, "temp_carout": "warm", "cspeed": 7.9,
          "voltage": 12, "speed": 30, "gps": [1.5, 2.5], "direction": 90})",
      R"({"gpstime": "2016-03-05 07:08:09", "speed": 30, "direction": 90})",
      R"({"gpstime": "2016-03-05 07:08:09", "can_unitspeed": 1, "can_speed": 70000,
          "can_headlight": 1, "can_signalleft": true, "can_signalright": 1, "can_brakebrive": 1,
          "can_odometershort": 5, "can_odoemeterwhole": -1, "can_bValidWhole": 3,
          "can_tacholink": 2, "can_keyposition": 255, "can_canswitch_bValidKey": 1,
          "can_speed": 5})",
      R"({"gpstime": "2016-03-05 07:08:09", "alarm.acc": 1, "alarm": {"acc": 0, "sensor": 1,
          "sensor": 0, "user2": 1, "un2": 5, "un3": "x", "un3": "y", "btpress": 1,
          "un9": "NINE"}})",
      R"({"gpstime": "2016-03-05 07:08:09", "alarm": [0, 0, 0, 0, 0, 0, 0, 1, 1]})",
      R"({"gpstime": "2016-03-05 07:08:09", "alarm": 5, "alarms": [{"type": 26,
          "from": "2016-03-05 07:08:09", "to": "2016-03-05 07:09:09"}]})",
      R"({"gpstime": "not a time", "x": 1})",
      R"({"gpstime": 20160305, "x": 1, "can": []})",
      R"({"x": 1, "z": 3})",
      // Whole dotted names beside their heads, and heads that repeat or hold
      // no elements.
      R"({"gpstime": "2016-03-05 07:08:09", "gps.1": 5, "gps": [1.5, 2.5], "speed": 3,
          "alarm.un1": "Z", "alarm": {"un1": "A", "acc": 1}})",
      R"({"gpstime": "2016-03-05 07:08:09", "gps": 4, "gps": [1.5, 2.5], "speed": 3,
          "alarm": 5, "alarm": {"acc": 1}})",
      R"({"gpstime": "2016-03-05 07:08:09", "gps": {"1": 7, "1": 8, "0": 9}, "speed": 3,
          "alarm": {}, "alarms": []})",
      // Keys in an order no writer uses, and arrays of records.
      R"({"alarm": {"un9": "S", "btpress": 1, "user3": 1, "Ign": 1, "un3": "C", "btevent1": 1,
          "sensor": 2, "un1": "A", "user8": 1, "un8": "H"}, "voltage": 1, "speed": 3,
          "gps": [1, 2], "gpstime": "2016-03-05 07:08:09", "x": 1, "can_speed": 4})",
      R"({"gpstime": "2016-03-05 07:08:09", "obd": [{"Engine_speed": 800}, 5],
          "can": [{"gpstime": "2016-03-05 07:08:09"}]})",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    // The selector matters when both alarm keys are present, so each case is run with both values.
    for (int32_t selector : {0, 2}) {
      LogCapture log;
      // The case appears twice in one array, so anything carried over from one item to the next is
      // compared as well.
      const Decoded own = DecodeItems(std::string(c) + "," + c, selector);
      // A copy, taken before Clear, so that it can be compared with the lines of the second run.
      const std::vector<std::string> own_log = log.lines();
      log.Clear();
      const Decoded other =
          DecodeItems(std::string(c) + "," + c, selector, &DecodeThroughForwarding);
      EXPECT_EQ(log.lines(), own_log);
      ASSERT_EQ(other.status.size(), own.status.size());
      for (size_t i = 0; i < own.status.size(); ++i) {
        // A whole-record comparison also covers padding and the bytes behind the end of each text,
        // so both paths must leave those bytes the same.
        EXPECT_EQ(std::memcmp(&other.status[i], &own.status[i], sizeof(StatusRecord)), 0);
      }
      ASSERT_EQ(other.alarms.size(), own.alarms.size());
      for (size_t i = 0; i < own.alarms.size(); ++i) {
        EXPECT_EQ(std::memcmp(&other.alarms[i], &own.alarms[i], sizeof(AlarmRecord)), 0);
      }
      // Bus and OBD records are compared by count here. Their contents are compared by the bus
      // item tests.
      EXPECT_EQ(other.can.size(), own.can.size());
      EXPECT_EQ(other.obd.size(), own.obd.size());
    }
    // Placed outside the selector loop because DecodeCompactItems takes no selector.
    const std::vector<CompactStatusRecord> own_compact =
        DecodeCompactItems(c, &DecodeCompactStatusRecord);
    const std::vector<CompactStatusRecord> other_compact =
        DecodeCompactItems(c, &DecodeCompactThroughForwarding);
    ASSERT_EQ(other_compact.size(), own_compact.size());
    for (size_t i = 0; i < own_compact.size(); ++i) {
      EXPECT_EQ(std::memcmp(&other_compact[i], &own_compact[i], sizeof(CompactStatusRecord)), 0);
    }
  }
}

// A name of another type reads as the empty text, whose view has no bytes
// at all: the slot is emptied without copying from it.
TEST(DecodeStatusRecord, InputNameOfAnotherTypeLeavesTheSlotEmpty) {
  // The btevent1 key is set so that un9 is looked at too. Without a button in alarm its name would
  // be ignored whatever its type.
  const Decoded d = DecodeItems(R"({"gpstime": "2016-03-05 07:08:09", "alarm": {
      "un1": 5, "un2": null, "un3": {"a": "b"}, "un4": [], "btevent1": 1, "un9": 7.5}})");
  ASSERT_EQ(d.status.size(), 1u);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_STREQ(d.status[0].inputNames[i], "");
  }
}

// The name alone neither fills the slot nor marks the inputs as valid.
TEST(DecodeStatusRecord, ButtonNameNeedsTheButtonInAlarm) {
  const Decoded d = DecodeItems(R"({"gpstime": "2016-03-05 07:08:09", "alarm": {"un9": "ABCDE"}})");
  ASSERT_EQ(d.status.size(), 1u);
  EXPECT_STREQ(d.status[0].inputNames[8], "");
  EXPECT_EQ(d.status[0].inputsValid, 0);
}

// When just one of the two keys is present, its form is used whatever the selector says. With both
// present, selector 0 takes the object and selector 2 takes the array. The losing form must leave
// no trace, which is why the mask is checked along with the types.
TEST(DecodeStatusRecord, TheKeysPresentChooseTheAlarmForm) {
  const std::string object_only = R"({"gpstime": "2016-03-05 07:08:09", "alarm": {"acc": 1}})";
  const std::string array_only =
      R"({"gpstime": "2016-03-05 07:08:09", "alarms": [{"type": 15, "from": "2016-03-05 07:08:09"}]})";
  const std::string both = R"({"gpstime": "2016-03-05 07:08:09", "alarm": {"acc": 1},
      "alarms": [{"type": 15, "from": "2016-03-05 07:08:09"}]})";
  struct Case {
    const char* name;
    // A reference to one of the strings above, which live until the end of the test and so outlast
    // the table.
    const std::string& item;
    int32_t selector;
    std::vector<uint16_t> types;
    uint32_t bits;
  } cases[] = {
      {"object form in a 1.0.2 file", object_only, 2, {17}, 1u << 1},
      {"array form in a 1.0.0 file", array_only, 0, {15}, 0},
      {"both keys, selector 0: object", both, 0, {17}, 1u << 1},
      {"both keys, selector 2: array", both, 2, {15}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = DecodeItems(c.item, c.selector);
    ASSERT_EQ(d.status.size(), 1u);
    EXPECT_EQ(Types(d.alarms), c.types);
    EXPECT_EQ(d.status[0].alarmBits, c.bits);
  }
  // In the array form the slots are filled the other way round from the object form: level 1 and
  // alarm level 0 for all nine. The two still differ, which is how the object form shows an input
  // that is not in alarm.
  const Decoded array = DecodeItems(array_only, 2);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(array.status[0].inputLevel[i], 1);
    EXPECT_EQ(array.status[0].inputAlarmLevel[i], 0);
  }
}

TEST(DecodeStatusRecord, VehicleBusKeys) {
  const Decoded d = DecodeItems(R"({"gpstime": "2016-03-05 07:08:09", "can_bcan": true,
      "can_unitspeed": 2, "can_speed": 88, "can_odoemeterwhole": 5, "can_bValidWhole": 1,
      "can_keyposition": 3, "can_canswitch_bValidKey": 1, "can_tacholink": 6, "alarms": []})",
                                2);
  ASSERT_EQ(d.status.size(), 1u);
  const StatusRecord& r = d.status[0];
  EXPECT_EQ(r.canValid, 1);
  EXPECT_EQ(r.gpsValid, 1) << "a vehicle-bus sample counts as a position";
  EXPECT_EQ(r.canUnitSpeed, 2);
  EXPECT_EQ(r.canSpeed, 88);
  EXPECT_EQ(r.cspeedType, 1);
  // The odometer value 5 is stored with bit 31 set by can_bValidWhole, giving 0x80000005.
  EXPECT_EQ(r.canOdometer, 0x80000005u);
  // Key position 3 is joined with bit 7 from can_canswitch_bValidKey: 0x03 | 0x80 = 0x83.
  EXPECT_EQ(r.canKey, 0x83);
  EXPECT_EQ(r.canTachoLink, 6);
}

// The first item is one second before the window and loses its status record. Its bus value stays,
// and so does its alarm, whose own span from 07:00 to 09:00 reaches into the window. The second
// item shows that the lower bound is inclusive. The third has no time and gives no status record,
// yet its bus value makes the second of the two.
TEST(DecodeStatusRecord, FilterDropsTheRecordButKeepsItsAlarmsAndBusValues) {
  DecodeSession session;
  SetTimeFilterRanges({TimeRange{80000, 170000}});
  const Decoded d = DecodeItems(
      R"({"gpstime": "2016-03-05 07:59:59", "can": [{"time": "2016-03-05 07:59:59"}],
          "obd": [{"time": "2016-03-05 07:59:59"}],
          "alarms": [{"type": 15, "from": "2016-03-05 07:00:00", "to": "2016-03-05 09:00:00"}]},
         {"gpstime": "2016-03-05 08:00:00"},
         {"x": 1.0, "can": [{"time": "2016-03-05 09:00:00"}]})");
  ASSERT_EQ(d.status.size(), 1u);
  EXPECT_EQ(d.status[0].time.wHour, 8);
  EXPECT_EQ(d.alarms.size(), 1u);
  EXPECT_EQ(d.can.size(), 2u) << "vehicle-bus values come before the time checks";
  EXPECT_TRUE(d.obd.empty());
}

// A key of 0 stands for 00:00:00, so the first item looks like a repeat and is dropped. 07:08:09
// is kept, its repeat is dropped, and 07:08:10 is kept. That leaves two records and two log lines.
TEST(DecodeStatusRecord, GuardDropsARepeatedSecond) {
  // A reference to shared state, so both members are set here instead of relying on what earlier
  // decoding left behind.
  LastTimeGuard& guard = LastTime();
  guard.active = 1;
  guard.last_key = 0;
  LogCapture log;
  const Decoded d = DecodeItems(R"({"gpstime": "2016-03-05 00:00:00"},
      {"gpstime": "2016-03-05 07:08:09"}, {"gpstime": "2016-03-05 07:08:09"},
      {"gpstime": "2016-03-05 07:08:10"})");
  // Switched off before the assertions, because a failing ASSERT would otherwise leave the guard
  // active for the tests that follow.
  guard.active = 0;
  ASSERT_EQ(d.status.size(), 2u) << "the first record at 00:00:00 repeats the initial key";
  EXPECT_EQ(d.status[1].time.wSecond, 10);
  EXPECT_EQ(log.lines(),
            std::vector<std::string>(2, LogCapture::Line("G_lasttime == iTime ,no parse !")));
}

}  // namespace
}  // namespace bbkconv
