/*
 * Checks the encoders for transit, car and OBD bus records, which append documents to a BSON array
 * the caller has opened. The field tests go through EncodeIntoArray, which wraps one call in a
 * fresh document, and compare the result with an expected document spelled out in full. The last
 * test opens the array itself so that it can call an encoder several times on it, then walks the
 * elements to check their keys and order.
 */
#include "records/bus_encoders.h"

#include <bson/bson.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/bson_document.h"
#include "tests/records/document_test_util.h"
#include "tests/test_util.h"

namespace bbkconv {
namespace {

using bbkconv_test::BsonPtr;
using bbkconv_test::MakeTime;
using bbkconv_test::SameDocument;

// Runs encode over records into a fresh {"a": [...]} document.
template <typename Record>
BsonPtr EncodeIntoArray(bool (*encode)(const std::vector<Record>&, bson_t*),
                        const std::vector<Record>& records) {
  // The parent must not be used between begin and end, because the open child array writes into
  // its buffer. Only after the end call is the document complete and fit to compare.
  BsonPtr doc(bson_new());
  bson_t array;
  bson_append_array_begin(doc.get(), "a", 1, &array);
  // A fatal ASSERT cannot be used in a function that returns a value, so a failed encode is
  // recorded and the partly filled document is still returned.
  EXPECT_TRUE(encode(records, &array));
  bson_append_array_end(doc.get(), &array);
  return doc;
}

TEST(TransitBusDocument, HasTimeThenEveryFieldInOffsetOrderWithItsType) {
  TransitBusRecord r;
  // Clears the record so that a field missed in the list below would have a known value instead of
  // stack contents.
  std::memset(&r, 0, sizeof(r));
  r.time = MakeTime(2016, 12, 5, 7, 3, 9);
  // Non-zero values that must not show: the expected time ends at the seconds.
  r.time.wDayOfWeek = 4;
  r.time.wMilliseconds = 999;
  // The values differ from field to field, so two swapped fields would change the document. The
  // fractions are exact in binary, which lets the doubles be compared without a tolerance.
  r.vehicleSpeed = 1.5;
  r.engineSpeed = 2.5;
  r.vehicleTotalDistance = 3.5;
  r.engineTotalRunTime = 4.5;
  r.engineCoolantTemp = 5.5;
  r.batteryVoltage = 6.5;
  r.engineLoad = 12.5;
  r.acceleratorPedal = 8.5;
  r.clutchSwitch = 9;
  r.brakeSwitch = 10;
  // A negative value shows that the sign survives the conversion to int32.
  r.handBrakeSwitch = -11;
  r.instantaneousFuelConsumption = 12.25;
  r.fuelEconomyMeasure = 13.5;
  r.engineOilPressuse = 14.5;
  r.totalFuelUsed = 15.5;
  r.transitRunStatus = 16;
  r.crimeAlarm = 17;
  r.transissionCurrentGear = 18;
  r.fire = 19;
  r.frontBikeRackDeployed = 20;
  r.frontDoorLocked = 21;
  r.hazardSwitch = 22;
  r.kneelRaiseStatus = 23;
  r.rampInterlock = 24;
  r.rearDoorLocked = 25;
  r.stopRequest = 26;
  // Too large for 32 bits, so a narrowed value could not match the expected int64.
  r.odoMeter = 5000000000LL;
  r.leftSignal = 28;
  r.rightSignal = 29;
  r.seatBelt = 30;
  r.wipers = 31;
  r.lowBrakeAir = 32;
  r.lowSecondAir = 33;
  r.hydraulicLevelLow = 34.5;
  r.noChargeWarning = 35;
  r.enableRampInterlock = 36;
  r.headLight = 37;
  r.tailLight = 38;
  r.systemV12 = 12.125;
  r.systemV24 = 24.25;

  BsonPtr expected(BCON_NEW(
      "a", "[", "{", "time", BCON_UTF8("2016-12-05 07:03:09"), "vehicleSpeed", BCON_DOUBLE(1.5),
      "engineSpeed", BCON_DOUBLE(2.5), "vehicleTotalDistance", BCON_DOUBLE(3.5),
      "engineTotalRunTime", BCON_DOUBLE(4.5), "engineCoolantTemp", BCON_DOUBLE(5.5),
      "batteryVoltage", BCON_DOUBLE(6.5), "engineLoad", BCON_DOUBLE(12.5), "acceleratorPedal",
      BCON_DOUBLE(8.5), "clutchSwitch", BCON_INT32(9), "brakeSwitch", BCON_INT32(10),
      "handBrakeSwitch", BCON_INT32(-11), "instantaneousFuelConsumption", BCON_DOUBLE(12.25),
      "fuelEconomyMeasure", BCON_DOUBLE(13.5), "engineOilPressuse", BCON_DOUBLE(14.5),
      "totalFuelUsed", BCON_DOUBLE(15.5), "transitRunStatus", BCON_INT32(16), "crimeAlarm",
      BCON_INT32(17), "transissionCurrentGear", BCON_INT32(18), "fire", BCON_INT32(19),
      "frontBikeRackDeployed", BCON_INT32(20), "frontDoorLocked", BCON_INT32(21), "hazardSwitch",
      BCON_INT32(22), "kneelRaiseStatus", BCON_INT32(23), "rampInterlock", BCON_INT32(24),
      "rearDoorLocked", BCON_INT32(25), "stopRequest", BCON_INT32(26), "odoMeter",
      BCON_INT64(5000000000LL), "leftSignal", BCON_INT32(28), "rightSignal", BCON_INT32(29),
      "seatBelt", BCON_INT32(30), "wipers", BCON_INT32(31), "lowBrakeAir", BCON_INT32(32),
      "lowSecondAir", BCON_INT32(33), "hydraulicLevelLow", BCON_DOUBLE(34.5), "noChargeWarning",
      BCON_INT32(35), "enableRampInterlock", BCON_INT32(36), "headLight", BCON_INT32(37),
      "tailLight", BCON_INT32(38), "systemV12", BCON_DOUBLE(12.125), "systemV24",
      BCON_DOUBLE(24.25), "}", "]"));
  // The braced list takes no part in template deduction; Record comes from the encoder's
  // signature, and the list then becomes a vector of one.
  EXPECT_TRUE(SameDocument(EncodeIntoArray(&EncodeTransitBusRecords, {r}).get(), expected.get()));
}

// Unsigned values are stored by bit pattern, not clamped: 2147483648 becomes INT32_MIN and
// 4294967295 becomes -1, while 2147483647 is unchanged.
TEST(CarBusDocument, StoresEachFieldAsInt32OfTheSameBits) {
  struct Case {
    const char* name;
    SYSTEMTIME time;
    uint32_t values[9];  // gearPosition .. coolantTemp
    const char* time_text;
    int32_t stored[9];
  };
  // Set apart from the table because MakeTime takes no milliseconds or day of week.
  SYSTEMTIME with_milliseconds = MakeTime(2016, 12, 5, 7, 3, 9);
  with_milliseconds.wMilliseconds = 999;
  with_milliseconds.wDayOfWeek = 6;
  // The time rows expect the text to follow the raw fields: year 0 gives 0-00-00 00:00:00, and
  // month 13 with day 40 is printed unchanged.
  const Case cases[] = {
      {"plain values",
       MakeTime(2016, 3, 5, 7, 8, 9),
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       "2016-03-05 07:08:09",
       {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"2^31 and above appear negative",
       MakeTime(2016, 3, 5, 7, 8, 9),
       {0, 0, 0, 0, 2147483648u, 4294967295u, 0, 0, 2147483647u},
       "2016-03-05 07:08:09",
       {0, 0, 0, 0, INT32_MIN, -1, 0, 0, INT32_MAX}},
      {"year 0 is still written",
       MakeTime(0, 0, 0, 0, 0, 0),
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       "0-00-00 00:00:00",
       {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"milliseconds and day of week are not rendered",
       with_milliseconds,
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       "2016-12-05 07:03:09",
       {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"fields beyond the range of a month",
       MakeTime(2016, 13, 40, 25, 61, 61),
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       "2016-13-40 25:61:61",
       {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Initialised by position, so the values land in the order the members are declared. The
    // expected document pairs them with key names, and the first row's distinct values would
    // reveal a changed member order.
    CarBusRecord r{c.time,      c.values[0], c.values[1], c.values[2], c.values[3],
                   c.values[4], c.values[5], c.values[6], c.values[7], c.values[8]};
    const int32_t* s = c.stored;
    BsonPtr expected(BCON_NEW(
        "a", "[", "{", "time", BCON_UTF8(c.time_text), "gearPosition", BCON_INT32(s[0]), "speed",
        BCON_INT32(s[1]), "footBrake", BCON_INT32(s[2]), "accelerator", BCON_INT32(s[3]), "mileage",
        BCON_INT32(s[4]), "rpm", BCON_INT32(s[5]), "fuelConsumption", BCON_INT32(s[6]),
        "brakePedal", BCON_INT32(s[7]), "coolantTemp", BCON_INT32(s[8]), "}", "]"));
    EXPECT_TRUE(SameDocument(EncodeIntoArray(&EncodeCarBusRecords, {r}).get(), expected.get()));
  }
}

TEST(ObdDocument, HasTwentyKeysAndNeverReadsThePadding) {
  ObdRecord r;
  // The fill has to come before the assignments below, which then replace the named fields and
  // leave the gaps between them at 0xFF.
  std::memset(&r, 0xFF, sizeof(r));  // the padding bytes stay 0xFF
  r.time = MakeTime(2017, 1, 2, 3, 4, 5);
  // The last value has all bits set and is expected as -1; the others are small and distinct, so a
  // mix-up of two fields shows.
  const uint32_t values[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 4294967295u};
  // Entry i receives values[i], so the order here must match the numbers in the expected document:
  // Engline_rpm gets 1 and Spray_duration_1 gets 4294967295.
  uint32_t* fields[14] = {&r.Engline_rpm,
                          &r.Speed,
                          &r.Vehicles_travel,
                          &r.Gross_vehicle_range,
                          &r.Fuel_charge,
                          &r.Fuel_consumption,
                          &r.Average_Fuel_consumption,
                          &r.Total_burnoff,
                          &r.Intake_pressure,
                          &r.Oil_pressure,
                          &r.Actual_comm_rail_pressure,
                          &r.Comm_rail_pressure_target_v,
                          &r.Main_spray_duration,
                          &r.Spray_duration_1};
  for (int i = 0; i < 14; ++i) *fields[i] = values[i];
  r.Intake_temperature = 30.5;
  r.Coolant_temperature = -4.25;
  r.Hand_break_stat = 1;
  // Expected as 255 and not -1, so this field is widened as unsigned, unlike the 32-bit counters.
  r.Normal_break_stat = 255;
  r.Normal_accelerator = 128;

  // The twenty keys are the time, fourteen integers, two temperatures and three state values.
  BsonPtr expected(BCON_NEW(
      "a", "[", "{", "time", BCON_UTF8("2017-01-02 03:04:05"), "Engline_rpm", BCON_INT32(1),
      "Speed", BCON_INT32(2), "Vehicles_travel", BCON_INT32(3), "Gross_vehicle_range",
      BCON_INT32(4), "Fuel_charge", BCON_INT32(5), "Fuel_consumption", BCON_INT32(6),
      "Average_Fuel_consumption", BCON_INT32(7), "Total_burnoff", BCON_INT32(8), "Intake_pressure",
      BCON_INT32(9), "Oil_pressure", BCON_INT32(10), "Actual_comm_rail_pressure", BCON_INT32(11),
      "Comm_rail_pressure_target_v", BCON_INT32(12), "Main_spray_duration", BCON_INT32(13),
      "Spray_duration_1", BCON_INT32(-1), "Intake_temperature", BCON_DOUBLE(30.5),
      "Coolant_temperature", BCON_DOUBLE(-4.25), "Hand_break_stat", BCON_INT32(1),
      "Normal_break_stat", BCON_INT32(255), "Normal_accelerator", BCON_INT32(128), "}", "]"));
  EXPECT_TRUE(SameDocument(EncodeIntoArray(&EncodeObdRecords, {r}).get(), expected.get()));
}

// The calls receive no start index, so an encoder that began at 0 each time would give both
// elements the key "0".
TEST(VehicleBusArray, NamesElementsInOrderAfterThoseAlreadyPresent) {
  CarBusRecord first{};
  first.time = MakeTime(2016, 1, 1, 0, 0, 1);
  first.rpm = 1;
  CarBusRecord second = first;
  second.time.wSecond = 2;
  second.rpm = 2;

  BsonPtr doc(bson_new());
  bson_t array;
  bson_append_array_begin(doc.get(), "a", 1, &array);
  ASSERT_TRUE(EncodeCarBusRecords({first}, &array));
  // An empty list must succeed without adding an element or using up a key; the second record is
  // therefore expected at "1", not "2".
  ASSERT_TRUE(EncodeCarBusRecords({}, &array));
  ASSERT_TRUE(EncodeCarBusRecords({second}, &array));
  // Closing the array completes the parent, which the iterators below read.
  bson_append_array_end(doc.get(), &array);

  bson_iter_t it;
  ASSERT_TRUE(bson_iter_init_find(&it, doc.get(), "a"));
  bson_iter_t element;
  // The new iterator stands before the first element, so bson_iter_next has to be called before a
  // key is read.
  ASSERT_TRUE(bson_iter_recurse(&it, &element));
  const char* keys[] = {"0", "1"};
  const int32_t rpms[] = {1, 2};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(bson_iter_next(&element));
    EXPECT_STREQ(bson_iter_key(&element), keys[i]);
    bson_iter_t rpm;
    // A separate iterator goes into the element, which leaves the outer one in place for the next
    // round.
    ASSERT_TRUE(bson_iter_recurse(&element, &rpm));
    ASSERT_TRUE(bson_iter_find(&rpm, "rpm"));
    EXPECT_EQ(bson_iter_int32(&rpm), rpms[i]);
  }
  // A third element would mean that the empty call had added something.
  EXPECT_FALSE(bson_iter_next(&element));
}

}  // namespace
}  // namespace bbkconv
