/*
 * Encodes status records to BSON and compares them as canonical extended JSON text. The
 * StatusRecord tests start from a zeroed record with a fixed time, set the fields under study and
 * pass it to Encode with an alarm form and options, while Expected brings hand-written JSON into
 * the same canonical form. Key order and number types both show in that text, so the expected JSON
 * must list its keys in the encoder's order. The compact record has an encoder of its own, which
 * its test calls directly.
 */
#include "records/status_encoder.h"

#include <bson/bson.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/test_util.h"

namespace bbkconv {
namespace {

// With the whole record zeroed the validity bytes are 0, so gpstime is the one value field written
// until a test switches on more.
StatusRecord BaseRecord() {
  StatusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = bbkconv_test::MakeTime(2016, 3, 5, 7, 8, 9);
  return r;
}

// Names the inputs "in1" to "in9" in 16-byte slots; snprintf ends each with a NUL.
void SetInputNames(StatusRecord* r) {
  for (int i = 0; i < 9; ++i) std::snprintf(r->inputNames[i], 16, "in%d", i + 1);
}

// The defaults leave out the vehicle bus group and keep cspeed unconverted, so a test names just
// the option it studies.
std::string Encode(const StatusRecord& record, AlarmForm form, bool bus_group = false,
                   bool convert_cspeed = false) {
  StatusEncoding encoding;
  encoding.alarm_form = form;
  encoding.vehicle_bus_group = bus_group;
  encoding.convert_cspeed = convert_cspeed;
  bson_t doc;
  // bson_init sets up a document on the stack that still needs bson_destroy. The JSON text is a
  // separate string, made before the document's bytes go away.
  bson_init(&doc);
  EncodeStatusRecord(record, encoding, &doc);
  const std::string json = bbkconv_test::CanonicalJson(bson_get_data(&doc), doc.len);
  bson_destroy(&doc);
  return json;
}

// The spelling of a number selects its type: 100.0 stands for a double and 100 for an integer, and
// the two differ in canonical form.
std::string Expected(const std::string& relaxed_json) {
  return bbkconv_test::CanonicalFromJson(relaxed_json);
}

// With no alarms set the chosen container is still written, as an empty object or an empty array.
TEST(EncodeStatusRecord, EmptyRecordHasTimeAndEmptyAlarmObject) {
  EXPECT_EQ(Encode(BaseRecord(), AlarmForm::kAlarmObject),
            Expected(R"({"gpstime": "2016-03-05 07:08:09", "alarm": {}})"));
  EXPECT_EQ(Encode(BaseRecord(), AlarmForm::kAlarmsArray),
            Expected(R"({"gpstime": "2016-03-05 07:08:09", "alarms": []})"));
}

// One tempUnit serves both temperatures: with unit 1, 212 becomes (212 - 32) * 5 / 9 = 100 and 50
// becomes 10. With speedUnit 1 the speed of 100 becomes 160. cspeed keeps its full 16-bit value.
TEST(EncodeStatusRecord, CommonPartInKeyOrderWithConversions) {
  StatusRecord r = BaseRecord();
  r.gsensorValid = 1;
  r.gx = 0.5f;
  r.gy = -1.25f;
  r.gz = 2.0f;
  r.tempUnit = 1;
  r.tempInValid = 1;
  r.tempIn = 212.0f;
  r.tempOutValid = 1;
  r.tempOut = 50.0f;
  r.cspeedValid = 1;
  r.cspeed = 65535;
  r.gpsValid = 1;
  r.gps0 = 114.5;
  r.gps1 = 22.25;
  r.speedUnit = 1;
  r.speed = 100;
  r.direction = 359;
  r.voltageValid = 1;
  r.voltage = 12.5f;
  EXPECT_EQ(Encode(r, AlarmForm::kNone), Expected(R"({
      "gpstime": "2016-03-05 07:08:09", "x": 0.5, "y": -1.25, "z": 2.0,
      "temp_terin": 100.0, "temp_carout": 10.0, "cspeed": 65535,
      "gps": [114.5, 22.25], "speed": 160, "direction": 359, "voltage": 12.5})"));
}

TEST(EncodeStatusRecord, UnitAndValidityRules) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer. Each edits a fresh
    // BaseRecord, so no case sees the changes of another.
    void (*change)(StatusRecord*);
    bool convert_cspeed;
    const char* expected;
  } cases[] = {
      {"speed unit 0 keeps the speed",
       [](StatusRecord* r) {
         r->gpsValid = 1;
         r->speed = 100;
         r->speedUnit = 0;
       },
       false,
       R"({"gpstime": "2016-03-05 07:08:09", "gps": [0.0, 0.0], "speed": 100, "direction": 0})"},
      {"temperature unit 2 keeps the value",
       [](StatusRecord* r) {
         r->tempInValid = 1;
         r->tempIn = 212.0f;
         r->tempUnit = 2;
       },
       false, R"({"gpstime": "2016-03-05 07:08:09", "temp_terin": 212.0})"},
      {"cspeed needs its valid byte to be exactly 1",
       [](StatusRecord* r) {
         r->cspeedValid = 2;
         r->cspeed = 7;
       },
       false, R"({"gpstime": "2016-03-05 07:08:09"})"},
      {"cspeed in miles converted only when asked",
       [](StatusRecord* r) {
         r->cspeedValid = 1;
         r->cspeed = 100;
         r->cspeedType = 1;
       },
       true, R"({"gpstime": "2016-03-05 07:08:09", "cspeed": 160})"},
      {"cspeed in miles kept otherwise",
       [](StatusRecord* r) {
         r->cspeedValid = 1;
         r->cspeed = 100;
         r->cspeedType = 1;
       },
       false, R"({"gpstime": "2016-03-05 07:08:09", "cspeed": 100})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatusRecord r = BaseRecord();
    c.change(&r);
    EXPECT_EQ(Encode(r, AlarmForm::kNone, false, c.convert_cspeed), Expected(c.expected));
  }
}

// Bits 0, 2 and 12 give sensor, speedhigh and Ign; bits 13 and 31 add no key. Valid inputs then
// contribute their names as un1 to un9. An input whose level equals its alarm level also gets an
// event key ahead of its name: user3 for input 3, btevent1 and btpress for input 9.
TEST(EncodeStatusRecord, AlarmObjectForm) {
  StatusRecord r = BaseRecord();
  r.alarmBits = (1u << 0) | (1u << 2) | (1u << 12) | (1u << 13) | (1u << 31);
  r.inputsValid = 1;
  SetInputNames(&r);
  // Overwrites "in2" together with its NUL, so the encoder has to stop after 16 bytes instead of
  // looking for a terminator.
  std::memcpy(r.inputNames[1], "sixteen-chars-16", 16);  // fills its slot, no NUL
  // The other input levels stay 0 and so differ from this alarm level of 1, which keeps those
  // inputs from adding event keys.
  for (int i = 0; i < 9; ++i) r.inputAlarmLevel[i] = 1;
  r.inputLevel[2] = 1;  // input 3
  r.inputLevel[8] = 1;  // input 9
  EXPECT_EQ(Encode(r, AlarmForm::kAlarmObject), Expected(R"({
      "gpstime": "2016-03-05 07:08:09", "alarm": {
        "sensor": 1, "speedhigh": 1, "Ign": 1,
        "un1": "in1", "un2": "sixteen-chars-16", "user3": 1, "un3": "in3", "un4": "in4",
        "un5": "in5", "un6": "in6", "un7": "in7", "un8": "in8",
        "btevent1": 1, "btpress": 1, "un9": "in9"}})"));
}

// Here the levels equal the alarm levels, as both are 0, and the inputs have names. Since
// inputsValid is 0, neither names nor event keys may appear, and bit 1 still gives acc.
TEST(EncodeStatusRecord, AlarmObjectWithoutValidInputsHasOnlyBits) {
  StatusRecord r = BaseRecord();
  r.alarmBits = 1u << 1;
  SetInputNames(&r);
  r.inputLevel[0] = r.inputAlarmLevel[0];
  EXPECT_EQ(Encode(r, AlarmForm::kAlarmObject),
            Expected(R"({"gpstime": "2016-03-05 07:08:09", "alarm": {"acc": 1}})"));
}

// The four bits that have entries give types 17, 15, 14 and 1000. Active inputs follow with 4 plus
// the input number: 5 for input 1 and 13 for input 9.
TEST(EncodeStatusRecord, AlarmsArrayForm) {
  StatusRecord r = BaseRecord();
  r.alarmBits = 0x1FFF;  // every named bit; only acc, speedhigh, speedlow, Ign have entries
  r.inputsValid = 1;
  for (int i = 0; i < 9; ++i) r.inputAlarmLevel[i] = 1;
  r.inputLevel[0] = 1;
  r.inputLevel[8] = 1;
  // An alarm has no duration of its own here: both from and to repeat the record's time.
  const std::string t = R"("from": "2016-03-05 07:08:09", "to": "2016-03-05 07:08:09")";
  EXPECT_EQ(Encode(r, AlarmForm::kAlarmsArray),
            Expected(R"({"gpstime": "2016-03-05 07:08:09", "alarms": [)"
                     R"({"type": 17, )" +
                     t + "}, " + R"({"type": 15, )" + t + "}, " + R"({"type": 14, )" + t + "}, " +
                     R"({"type": 1000, )" + t + "}, " + R"({"type": 5, )" + t + "}, " +
                     R"({"type": 13, )" + t + "}]}"));

  // Bit 0 is a key in the object form but has no entry in the array form, so the array stays
  // empty.
  StatusRecord sensor_only = BaseRecord();
  sensor_only.alarmBits = 1u;
  EXPECT_EQ(Encode(sensor_only, AlarmForm::kAlarmsArray),
            Expected(R"({"gpstime": "2016-03-05 07:08:09", "alarms": []})"));
}

// Two fields pack a flag into their top bit. canOdometer 0x80000005 splits into the value 5 and
// can_bValidWhole 1; canKey 0x83 splits into position 3 and can_canswitch_bValidKey 1. The
// validity bytes canValid and gpsValid come out as booleans.
TEST(EncodeStatusRecord, VehicleBusGroup) {
  StatusRecord r = BaseRecord();
  r.canValid = 1;
  r.canUnitSpeed = 2;
  r.gpsValid = 1;
  r.canSpeed = 88;
  r.cspeedType = 1;
  r.canHeadlight = 1;
  r.canSignalLeft = 2;
  r.canSignalRight = 3;
  r.canBrake = 4;
  r.canOdometerShort = 65535;
  r.canOdometer = 0x80000005u;
  r.canTachoLink = 6;
  r.canKey = 0x83;
  EXPECT_EQ(Encode(r, AlarmForm::kNone, true), Expected(R"({
      "gpstime": "2016-03-05 07:08:09", "gps": [0.0, 0.0], "speed": 0, "direction": 0,
      "can_bcan": true, "can_unitspeed": 2, "can_bgps": true, "can_speed": 88,
      "can_cspeedtype": 1, "can_headlight": 1, "can_signalleft": 2, "can_signalright": 3,
      "can_brakebrive": 4, "can_odometershort": 65535, "can_odoemeterwhole": 5,
      "can_bValidWhole": 1, "can_tacholink": 6, "can_keyposition": 3,
      "can_canswitch_bValidKey": 1})"));

  // With canValid set and the rest 0, can_unitspeed is written even as 0 while the other bus
  // fields are left out. With canValid 0, as in the last check, asking for the group adds nothing.
  StatusRecord quiet = BaseRecord();
  quiet.canValid = 1;
  EXPECT_EQ(
      Encode(quiet, AlarmForm::kNone, true),
      Expected(R"({"gpstime": "2016-03-05 07:08:09", "can_bcan": true, "can_unitspeed": 0})"));
  EXPECT_EQ(Encode(BaseRecord(), AlarmForm::kNone, true),
            Expected(R"({"gpstime": "2016-03-05 07:08:09"})"));
}

// This encoder takes no options. With the flags left at 0 it writes time, cspeed, gps, speed and
// direction in the same key order as the larger record.
TEST(EncodeCompactStatusRecord, CommonPartOfTheBytePackedLayout) {
  CompactStatusRecord r;
  std::memset(&r, 0, sizeof(r));
  const SYSTEMTIME time = bbkconv_test::MakeTime(2020, 1, 2, 0, 0, 0);
  // Copied as bytes because a byte-packed struct doesn't guarantee the alignment SYSTEMTIME
  // normally has.
  std::memcpy(&r.time, &time, sizeof(time));
  r.gpsValid = 1;
  r.gps0 = 1.5;
  r.gps1 = -2.5;
  r.speed = 30;
  r.direction = 90;
  r.cspeedValid = 1;
  r.cspeed = 12;
  bson_t doc;
  bson_init(&doc);
  EncodeCompactStatusRecord(r, &doc);
  EXPECT_EQ(bbkconv_test::CanonicalJson(bson_get_data(&doc), doc.len), Expected(R"({
      "gpstime": "2020-01-02 00:00:00", "cspeed": 12, "gps": [1.5, -2.5], "speed": 30,
      "direction": 90})"));
  bson_destroy(&doc);
}

}  // namespace
}  // namespace bbkconv
