// The record cursors of include/bbkconv/bbk.h against the legacy reads, one
// family at a time, through the shared library: the same records with and
// without time ranges, the stop flag and progress, and the refusals.
#include <bbkconv/bbk.h>
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::RecorderDay;
using bbkconv_test::ScratchDir;

// Two hours, a sample every three seconds, a bus sample a minute.
constexpr RecorderDay::Plan kPlan{7200, 3, 0, 60, 96, 4};

// The deleter runs only for a non-null pointer, so OpenPath may wrap the result of a failed open.
// Every cursor in these tests is closed before the file it reads.
struct FileCloser {
  void operator()(bbk_file_t* f) const { bbk_file_close(f); }
};
struct CursorCloser {
  void operator()(bbk_cursor_t* c) const { bbk_cursor_close(c); }
};
using FilePtr = std::unique_ptr<bbk_file_t, FileCloser>;
using CursorPtr = std::unique_ptr<bbk_cursor_t, CursorCloser>;

FilePtr OpenPath(const std::string& path) {
  bbk_file_t* file = nullptr;
  bbk_error_t error;
  EXPECT_EQ(bbk_file_open(path.c_str(), &file, &error), BBK_OK) << error.message;
  return FilePtr(file);
}

// A failed open is recorded but not fatal here, so callers have to check for null before they
// read.
CursorPtr OpenCursor(const bbk_file_t* file, int family, const char* camera,
                     const bbk_read_options_t* options) {
  bbk_cursor_t* cursor = nullptr;
  bbk_error_t error;
  EXPECT_EQ(bbk_cursor_open(file, family, camera, options, &cursor, &error), BBK_OK)
      << error.message;
  return CursorPtr(cursor);
}

// The shape shared by the typed next functions. ReadAll and Check deduce the record type from the
// function passed, so a function and a buffer of different types do not compile together.
template <typename CRecord>
using NextFn = int (*)(bbk_cursor_t*, CRecord*, bbk_error_t*);

// Every record of a cursor; the code that ended it repeats.
template <typename CRecord>
std::vector<CRecord> ReadAll(const bbk_file_t* file, int family, const char* camera,
                             const bbk_read_options_t* options, NextFn<CRecord> next) {
  std::vector<CRecord> records;
  CursorPtr cursor = OpenCursor(file, family, camera, options);
  // OpenCursor has already recorded the failure; the empty list then also fails any comparison
  // with legacy records that exist.
  if (cursor == nullptr) return records;
  CRecord record;
  int code;
  bbk_error_t error;
  while ((code = next(cursor.get(), &record, &error)) == BBK_OK) records.push_back(record);
  // Tells the regular end from an error, which ends the loop just the same.
  EXPECT_EQ(code, BBK_DONE) << error.message;
  // One call past the end, this time without an error struct, which the functions accept as null.
  EXPECT_EQ(next(cursor.get(), &record, nullptr), BBK_DONE);
  return records;
}

// What the legacy reads give for one file and one filter.
struct LegacyRecords {
  // The first six lists are filled by the legacy reader of recorder files and the last three by
  // the one of camera files; ReadLegacy calls both.
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
  std::vector<ObdRecord> obd;
  std::vector<TransitBusRecord> transit;
  std::vector<CarBusRecord> car;
  std::vector<PinfoRecord> people;
  std::vector<CompactStatusRecord> camera;
  std::vector<BwcEventRecord> events;
  std::vector<AlarmRecord> camera_alarms;
};

// Runs both legacy readers on any file without looking at their return codes. That is enough
// because a check compares the single list of its family. Null ranges mean no filter.
LegacyRecords ReadLegacy(const std::string& path, const std::vector<TimeRange>* ranges) {
  LegacyRecords r;
  int32_t progress = 0;
  HeaderInfo info{};
  ConvertJsonFileToBBkStructEx(path.c_str(), &r.status, &progress, &r.people, nullptr, ranges,
                               &info, &r.alarms, &r.obd, &r.transit, &r.car);
  ConvertJsonFileToBwcStruct(path.c_str(), &r.camera, &r.events, &r.camera_alarms,
                             RecorderDay::kCameraId, &progress, nullptr, ranges);
  return r;
}

// By value: the packed records hold their times unaligned.
void ExpectSameTime(SYSTEMTIME t, const bbk_time_t& c) {
  // Compares each part of the time down to the millisecond; the day of the week that a SYSTEMTIME
  // also holds is left out.
  EXPECT_EQ(c.year, t.wYear);
  EXPECT_EQ(c.month, t.wMonth);
  EXPECT_EQ(c.day, t.wDay);
  EXPECT_EQ(c.hour, t.wHour);
  EXPECT_EQ(c.minute, t.wMinute);
  EXPECT_EQ(c.second, t.wSecond);
  EXPECT_EQ(c.millisecond, t.wMilliseconds);
}

// Values are compared as doubles, copied out of the packed legacy records.
#define BBK_EXPECT_FIELD(legacy, c_field) \
  EXPECT_EQ(static_cast<double>(c.c_field), static_cast<double>(r.legacy)) << #c_field;

// clang-format off
#define TRANSIT_FIELDS(X)                                                                        \
  X(vehicleSpeed, vehicle_speed) X(engineSpeed, engine_speed)                                    \
  X(vehicleTotalDistance, vehicle_total_distance) X(engineTotalRunTime, engine_total_run_time)  \
  X(engineCoolantTemp, engine_coolant_temperature) X(batteryVoltage, battery_voltage)           \
  X(engineLoad, engine_load) X(acceleratorPedal, accelerator_pedal)                             \
  X(clutchSwitch, clutch_switch) X(brakeSwitch, brake_switch)                                   \
  X(handBrakeSwitch, hand_brake_switch)                                                          \
  X(instantaneousFuelConsumption, instantaneous_fuel_consumption)                                \
  X(fuelEconomyMeasure, fuel_economy) X(engineOilPressuse, engine_oil_pressure)                 \
  X(totalFuelUsed, total_fuel_used) X(transitRunStatus, run_status)                             \
  X(crimeAlarm, crime_alarm) X(transissionCurrentGear, current_gear) X(fire, fire)              \
  X(frontBikeRackDeployed, front_bike_rack_deployed) X(frontDoorLocked, front_door_locked)      \
  X(hazardSwitch, hazard_switch) X(kneelRaiseStatus, kneel_raise_status)                        \
  X(rampInterlock, ramp_interlock) X(rearDoorLocked, rear_door_locked)                          \
  X(stopRequest, stop_request) X(odoMeter, odometer) X(leftSignal, left_signal)                 \
  X(rightSignal, right_signal) X(seatBelt, seat_belt) X(wipers, wipers)                         \
  X(lowBrakeAir, low_brake_air) X(lowSecondAir, low_second_air)                                 \
  X(hydraulicLevelLow, hydraulic_level_low) X(noChargeWarning, no_charge_warning)               \
  X(enableRampInterlock, enable_ramp_interlock) X(headLight, headlight)                         \
  X(tailLight, taillight) X(systemV12, system_12v) X(systemV24, system_24v)
// clang-format on

// clang-format off
#define CAR_FIELDS(X)                                                                  \
  X(gearPosition, gear_position) X(speed, speed) X(footBrake, foot_brake)             \
  X(accelerator, accelerator) X(mileage, mileage) X(rpm, engine_rpm)                  \
  X(fuelConsumption, fuel_consumption) X(brakePedal, brake_pedal)                     \
  X(coolantTemp, coolant_temperature)
// clang-format on

// clang-format off
#define OBD_FIELDS(X)                                                                          \
  X(Engline_rpm, engine_rpm) X(Speed, speed) X(Vehicles_travel, trip_distance)                \
  X(Gross_vehicle_range, total_distance) X(Fuel_charge, fuel_level)                           \
  X(Fuel_consumption, fuel_consumption) X(Average_Fuel_consumption, average_fuel_consumption) \
  X(Total_burnoff, total_fuel_used) X(Intake_pressure, intake_pressure)                       \
  X(Oil_pressure, oil_pressure) X(Actual_comm_rail_pressure, rail_pressure)                   \
  X(Comm_rail_pressure_target_v, rail_pressure_target)                                        \
  X(Main_spray_duration, main_injection_duration) X(Spray_duration_1, injection_duration_1)   \
  X(Intake_temperature, intake_temperature_c) X(Coolant_temperature, coolant_temperature_c)   \
  X(Hand_break_stat, hand_brake) X(Normal_break_stat, foot_brake)                             \
  X(Normal_accelerator, accelerator)
// clang-format on

// clang-format off
#define CAMERA_STATUS_FIELDS(X)                                                             \
  X(gpsValid, position_valid) X(gps0, longitude_deg) X(gps1, latitude_deg)                 \
  X(speed, speed_kmh) X(direction, course_deg) X(voltageValid, voltage_valid)              \
  X(voltage, voltage_v) X(tempInValid, temperature_inside_valid)                           \
  X(tempIn, temperature_inside_c) X(tempOutValid, temperature_outside_valid)               \
  X(tempOut, temperature_outside_c) X(gsensorValid, gsensor_valid) X(gx, gsensor_x_g)      \
  X(gy, gsensor_y_g) X(gz, gsensor_z_g) X(cspeedValid, cspeed_valid) X(cspeed, cspeed_kmh)
// clang-format on

// Each field of a bus record a value of its own, small enough for a byte.
#define BBK_FILL_FIELD(legacy, c_field) r.legacy = static_cast<decltype(r.legacy)>(base + ++k);

// Declared without a body: each bus record type has a specialization below, and a call for another
// type fails at link time instead of leaving fields unset.
template <typename Record>
void FillBusFields(size_t index, Record* record);
template <>
void FillBusFields(size_t index, TransitBusRecord* record) {
  // The field macro refers to r, base and k by name, so each specialization has to declare all
  // three.
  TransitBusRecord& r = *record;
  // A field's value is base plus its position in the list, counted from 1. Record 0 gets 1, 2, 3
  // and on, record 8 has base 1 and gets 2, 3, 4. Two fields of a record never share a value, so a
  // swapped mapping shows. The highest value is 6 + 40 = 46, for the last of the 40 transit
  // fields.
  const size_t base = index % 7;
  int k = 0;
  TRANSIT_FIELDS(BBK_FILL_FIELD)
}
template <>
void FillBusFields(size_t index, CarBusRecord* record) {
  CarBusRecord& r = *record;
  // The same scheme as for the transit records; the nine car fields reach at most 6 + 9 = 15.
  const size_t base = index % 7;
  int k = 0;
  CAR_FIELDS(BBK_FILL_FIELD)
}
template <>
void FillBusFields(size_t index, ObdRecord* record) {
  ObdRecord& r = *record;
  // With 19 fields the highest value is 6 + 19 = 25, well within a byte.
  const size_t base = index % 7;
  int k = 0;
  OBD_FIELDS(BBK_FILL_FIELD)
}

// The comparing macro expects the legacy record as r and the new one as c, so every overload keeps
// these parameter names. Filling and comparing expand the same list, so a field added to it is
// covered by both.
void ExpectSame(const TransitBusRecord& r, const bbk_transit_bus_t& c) {
  ExpectSameTime(r.time, c.time);
  TRANSIT_FIELDS(BBK_EXPECT_FIELD)
}
void ExpectSame(const CarBusRecord& r, const bbk_car_bus_t& c) {
  ExpectSameTime(r.time, c.time);
  CAR_FIELDS(BBK_EXPECT_FIELD)
}
void ExpectSame(const ObdRecord& r, const bbk_obd_t& c) {
  ExpectSameTime(r.time, c.time);
  OBD_FIELDS(BBK_EXPECT_FIELD)
}
// These fields are not filled by FillBusFields; they are compared with the values RecorderDay gave
// them.
void ExpectSame(const CompactStatusRecord& r, const bbk_camera_status_t& c) {
  ExpectSameTime(r.time, c.time);
  CAMERA_STATUS_FIELDS(BBK_EXPECT_FIELD)
}
void ExpectSame(const StatusRecord& r, const bbk_status_t& c) {
  // The status mapping has its own field-by-field test; here the samples
  // are told apart by time and position.
  ExpectSameTime(r.time, c.time);
  BBK_EXPECT_FIELD(gps0, longitude_deg)
  BBK_EXPECT_FIELD(speed, speed_kmh)
  BBK_EXPECT_FIELD(alarmBits, alarm_bits)
}
// Serves the alarms of both the status stream and a camera, which share the two record types.
void ExpectSame(const AlarmRecord& r, const bbk_alarm_t& c) {
  ExpectSameTime(r.from, c.start);
  ExpectSameTime(r.to, c.end);
  // Compares the text up to its terminating zero, so what follows it in either buffer does not
  // matter.
  EXPECT_STREQ(c.text, r.ainfo);
  BBK_EXPECT_FIELD(type, type)
  BBK_EXPECT_FIELD(bj, bj)
  BBK_EXPECT_FIELD(ch, ch)
  BBK_EXPECT_FIELD(step, step)
}
// The legacy names on the left are matched by hand with the new ones on the right; a field missing
// from this list would go unchecked.
void ExpectSame(const PinfoRecord& r, const bbk_personnel_t& c) {
  ExpectSameTime(r.time, c.time);
  EXPECT_STREQ(c.person_id, r.pid);
  EXPECT_STREQ(c.case_id, r.cid);
  BBK_EXPECT_FIELD(kind, kind)
  BBK_EXPECT_FIELD(mk, mark)
  BBK_EXPECT_FIELD(pt, case_pt)
  BBK_EXPECT_FIELD(at, case_at)
  BBK_EXPECT_FIELD(cat, case_cat)
  BBK_EXPECT_FIELD(ra, case_ra)
  BBK_EXPECT_FIELD(esec, case_seconds)
}
// FullDay gives the text fields different first letters, so one copied from the wrong source
// differs here in its first character.
void ExpectSame(const BwcEventRecord& r, const bbk_camera_event_t& c) {
  ExpectSameTime(r.time, c.time);
  BBK_EXPECT_FIELD(ctype, category)
  BBK_EXPECT_FIELD(mtype, main_type)
  BBK_EXPECT_FIELD(stype, sub_type)
  BBK_EXPECT_FIELD(race, race)
  EXPECT_STREQ(c.person_id, r.pid);
  EXPECT_STREQ(c.camera_id, r.bwcs);
  EXPECT_STREQ(c.recorder_id, r.mdvrs);
  EXPECT_STREQ(c.vehicle, r.vehicle);
  EXPECT_STREQ(c.device_id, r.did);
  EXPECT_STREQ(c.event_key, r.ekey);
  EXPECT_STREQ(c.info, r.kinfo);
}

// The overloads of ExpectSame are looked up where this template is defined, so one for a new
// record type belongs above it.
template <typename Legacy, typename CRecord>
void ExpectSameRecords(const std::vector<Legacy>& legacy, const std::vector<CRecord>& records) {
  // Fatal, because the loop indexes both lists with one counter. It leaves only this function; the
  // calling test goes on.
  ASSERT_EQ(records.size(), legacy.size());
  for (size_t i = 0; i < legacy.size(); ++i) {
    // Adds the record's index to any failure reported from inside ExpectSame.
    SCOPED_TRACE(i);
    ExpectSame(legacy[i], records[i]);
  }
}

// The recorder day with every field of the bus, alarm and event records
// set, so that a field mapped from the wrong source shows.
RecorderDay FullDay() {
  RecorderDay day = RecorderDay::Make(kPlan);
  // One index runs over all three bus lists, so car and transit must be at least as long as obd.
  for (size_t i = 0; i < day.obd.size(); ++i) {
    FillBusFields(i, &day.obd[i]);
    FillBusFields(i, &day.car[i]);
    FillBusFields(i, &day.transit[i]);
  }
  for (size_t i = 0; i < day.alarms.size(); ++i) {
    // Offsets of 1, 2 and 3 keep the three values of an alarm apart: alarm 0 gets 1, 2 and 3. The
    // casts wrap on a long list, which leaves them different from each other.
    day.alarms[i].bj = static_cast<uint8_t>(i + 1);
    day.alarms[i].ch = static_cast<uint8_t>(i + 2);
    day.alarms[i].step = static_cast<uint8_t>(i + 3);
  }
  for (size_t i = 0; i < day.events.size(); ++i) {
    BwcEventRecord& e = day.events[i];
    // Fields not assigned in this loop, such as ctype and ekey, keep what RecorderDay::Make gave
    // them.
    e.race = static_cast<uint8_t>(i + 1);
    e.stype = static_cast<uint16_t>(i + 2);
    // At most three digits, so with its letter each text below takes four characters and the
    // terminator, which bounds what strcpy writes into the fixed arrays.
    const std::string n = std::to_string(i % 1000);
    std::strcpy(e.pid, ("P" + n).c_str());
    std::strcpy(e.mdvrs, ("M" + n).c_str());
    std::strcpy(e.vehicle, ("V" + n).c_str());
    std::strcpy(e.did, ("D" + n).c_str());
    std::strcpy(e.kinfo, ("K" + n).c_str());
  }
  return day;
}

// Writes its files once, as building a day with all its records is the same work for every test.
// The tests find them through the path functions below and do not change them.
class RecordCursorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir();
    const RecorderDay day = FullDay();
    ASSERT_TRUE(day.WriteStatus(StatusOnly()));
    // With car records the writer drops the transit ones, so the transit
    // records have a file of their own.
    ASSERT_TRUE(day.WriteFull(Full()));
    ASSERT_TRUE(ConvertBBKStructToBsonFile_BWC(&day.info, RecorderDay::kDate, &day.status,
                                               Transit().c_str(), &day.people, &day.events,
                                               &day.alarms, &day.obd, &day.transit, nullptr));
    ASSERT_TRUE(day.WriteCamera(Camera()));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // The path functions build on dir_, so they can be called only between the set-up and the
  // tear-down of the suite.
  static std::string StatusOnly() { return dir_->File("status.bbk"); }
  static std::string Full() { return dir_->File("full.bbk"); }
  static std::string Transit() { return dir_->File("transit.bbk"); }
  static std::string Camera() { return dir_->File("camera.bbk"); }

  static ScratchDir* dir_;
};
ScratchDir* RecordCursorTest::dir_ = nullptr;

// One family's check: reads the cursor over file and compares it with the
// legacy records; returns how many records there were.
using FamilyCheck =
    std::function<size_t(const bbk_file_t*, const bbk_read_options_t*, const LegacyRecords&)>;

// Binds a family to its next function and to the legacy list it must match, the latter as a
// pointer to member so that one closure serves any LegacyRecords. Behind FamilyCheck the record
// types vanish, which lets all families sit in one list.
template <typename Legacy, typename CRecord>
FamilyCheck Check(int family, const char* camera, std::vector<Legacy> LegacyRecords::*legacy,
                  NextFn<CRecord> next) {
  // Copies the arguments, but for camera only the pointer, so the id must outlive the closure; the
  // one used is a constant of RecorderDay.
  return [=](const bbk_file_t* file, const bbk_read_options_t* options,
             const LegacyRecords& expected) {
    const std::vector<CRecord> records = ReadAll(file, family, camera, options, next);
    ExpectSameRecords(expected.*legacy, records);
    // Returned even after a mismatch, so that the caller can still tell whether the family had
    // records at all.
    return records.size();
  };
}

struct FamilyCase {
  const char* name;
  std::string path;
  FamilyCheck check;
};

// Pairs each family with the file that holds it: the transit records need the file written without
// car records, and the camera families need the camera's id. Both alarm families use the same next
// function but different legacy lists.
std::vector<FamilyCase> Families(const std::string& full, const std::string& transit,
                                 const std::string& camera) {
  const char* id = RecorderDay::kCameraId;
  return {
      {"status", full,
       Check(BBK_RECORDS_STATUS, nullptr, &LegacyRecords::status, &bbk_cursor_next_status)},
      {"alarm", full,
       Check(BBK_RECORDS_ALARM, nullptr, &LegacyRecords::alarms, &bbk_cursor_next_alarm)},
      {"transit bus", transit,
       Check(BBK_RECORDS_TRANSIT_BUS, nullptr, &LegacyRecords::transit,
             &bbk_cursor_next_transit_bus)},
      {"car bus", full,
       Check(BBK_RECORDS_CAR_BUS, nullptr, &LegacyRecords::car, &bbk_cursor_next_car_bus)},
      {"obd", full, Check(BBK_RECORDS_OBD, nullptr, &LegacyRecords::obd, &bbk_cursor_next_obd)},
      {"personnel", full,
       Check(BBK_RECORDS_PERSONNEL, nullptr, &LegacyRecords::people, &bbk_cursor_next_personnel)},
      {"camera status", camera,
       Check(BBK_RECORDS_CAMERA_STATUS, id, &LegacyRecords::camera,
             &bbk_cursor_next_camera_status)},
      {"camera event", camera,
       Check(BBK_RECORDS_CAMERA_EVENT, id, &LegacyRecords::events, &bbk_cursor_next_camera_event)},
      {"camera alarm", camera,
       Check(BBK_RECORDS_CAMERA_ALARM, id, &LegacyRecords::camera_alarms, &bbk_cursor_next_alarm)},
  };
}

// Runs nine families under five filters and compares the two readers each time, so neither the
// record counts nor the values are written down here.
TEST_F(RecordCursorTest, EveryFamilyGivesTheLegacyRecords) {
  struct Ranges {
    const char* name;
    std::vector<TimeRange> ranges;
    // False hands the legacy reader a null pointer instead of an empty list; the cursor sees a
    // count of 0 for the same filter.
    bool pass;
  };
  // The first status document carries the day's alarms and bus records.
  const std::vector<Ranges> filters = {
      {"no ranges", {}, false},
      {"from midnight", {{0, 1500}}, true},
      {"two ranges, out of order", {{3000, 3630}, {100, 200}}, true},
      {"past the first document", {{1000, 4000}}, true},
      {"nothing admitted", {{1001, 1002}}, true},
  };
  for (const FamilyCase& family : Families(Full(), Transit(), Camera())) {
    // One open file serves all filters of a family, each with a cursor of its own that is closed
    // before the next is opened.
    FilePtr file = OpenPath(family.path);
    for (const Ranges& filter : filters) {
      SCOPED_TRACE(std::string(family.name) + ", " + filter.name);
      const LegacyRecords legacy = ReadLegacy(family.path, filter.pass ? &filter.ranges : nullptr);
      std::vector<bbk_time_range_t> ranges;
      // The two interfaces have separate range types, so the values are copied. The order is kept,
      // also where the later range comes first.
      for (const TimeRange& r : filter.ranges) ranges.push_back({r.start, r.end});
      bbk_read_options_t options = BBK_READ_OPTIONS_INIT;
      // Points into ranges, which lives until the check has read its cursor to the end.
      options.time_ranges = ranges.data();
      options.time_range_count = ranges.size();
      const size_t count = family.check(file.get(), &options, legacy);
      if (!filter.pass) {
        // Required without a filter only, since a range may leave nothing. More than one record
        // also makes sure that the order matters.
        EXPECT_GT(count, 1u) << "the fixture holds the family";
      }
    }
  }
}

TEST_F(RecordCursorTest, StatusCursorIsTheStatusFamily) {
  FilePtr file = OpenPath(Full());
  bbk_status_cursor_t* raw = nullptr;
  // This older interface has no owning pointer here, so the cursor is closed by hand right after
  // the loop.
  ASSERT_EQ(bbk_status_cursor_open(file.get(), nullptr, &raw, nullptr), BBK_OK);
  std::vector<bbk_status_t> old_cursor;
  bbk_status_t record;
  while (bbk_status_cursor_next(raw, &record, nullptr) == BBK_OK) old_cursor.push_back(record);
  bbk_status_cursor_close(raw);
  const std::vector<bbk_status_t> records =
      ReadAll(file.get(), BBK_RECORDS_STATUS, nullptr, nullptr, &bbk_cursor_next_status);
  // Has to hold before the memcmp, which reads the same number of bytes from both arrays.
  ASSERT_EQ(records.size(), old_cursor.size());
  // Compares whole structs, including bytes between the fields, so both cursors must fill their
  // records in the same way.
  EXPECT_EQ(std::memcmp(records.data(), old_cursor.data(), records.size() * sizeof(record)), 0);
}

// Stops each family after its first record, also where one document holds
// many (the day's alarms and bus records are in the first one).
// The personnel decoder accepts a case entry only after every one before
// it, across duties; the cursor keeps that order from call to call.
TEST_F(RecordCursorTest, CaseOrderCarriesOverBetweenCalls) {
  // Builds one entry, cleared first so that unused fields are zero. All entries carry the same
  // person id, so the two duties differ only in their times and cases.
  const auto person = [](int8_t kind, uint16_t hour, uint16_t minute, const char* case_id) {
    PinfoRecord p;
    std::memset(&p, 0, sizeof(p));
    std::strcpy(p.pid, "P9");
    std::strcpy(p.cid, case_id);
    p.kind = kind;
    p.at = 1;
    p.time = bbkconv_test::MakeTime(2026, 12, 22, hour, minute, 0);
    return p;
  };
  // The second duty lies before the first one.
  const std::vector<PinfoRecord> people = {
      person(1, 10, 0, ""), person(0, 10, 30, "C1"), person(2, 11, 0, ""),
      person(1, 9, 0, ""),  person(0, 9, 30, "C2"),  person(2, 9, 45, ""),
  };
  // One minute with a sample every 30 seconds only supplies the header and status for the file;
  // the people come from the list above.
  const RecorderDay day = RecorderDay::Make(RecorderDay::Plan{60, 30, 0, 60, 1, 1});
  const std::vector<BwcEventRecord> no_events;
  const std::vector<ObdRecord> no_obd;
  const std::string path = dir_->File("duties.bbk");
  ASSERT_TRUE(ConvertBBKStructToBsonFile_BWC(&day.info, RecorderDay::kDate, &day.status,
                                             path.c_str(), &people, &no_events, nullptr, &no_obd,
                                             nullptr, nullptr));
  const LegacyRecords legacy = ReadLegacy(path, nullptr);
  // C1 at 10:30 is accepted first, so C2 at 9:30 lies before it and is dropped, although it
  // belongs to another duty. This confirms the premise before the cursor is compared.
  for (const PinfoRecord& p : legacy.people)
    EXPECT_STRNE(p.cid, "C2") << "the earlier case is dropped";
  FilePtr file = OpenPath(path);
  // The cursor hands out one record per call, so it drops C2 as well only if it remembers the time
  // of C1 from an earlier call.
  ExpectSameRecords(legacy.people, ReadAll(file.get(), BBK_RECORDS_PERSONNEL, nullptr, nullptr,
                                           &bbk_cursor_next_personnel));
}

TEST_F(RecordCursorTest, StopFlagEndsEveryFamily) {
  struct Case {
    int family;
    std::string path;
    const char* camera;
  };
  const Case cases[] = {
      {BBK_RECORDS_ALARM, Full(), nullptr},
      {BBK_RECORDS_OBD, Full(), nullptr},
      {BBK_RECORDS_PERSONNEL, Full(), nullptr},
      {BBK_RECORDS_CAMERA_EVENT, Camera(), RecorderDay::kCameraId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    FilePtr file = OpenPath(c.path);
    // The cursor reads the flag through this pointer while it is in use, so the variable is
    // declared before the cursor and outlives it.
    volatile uint8_t stop = 0;
    bbk_read_options_t options = BBK_READ_OPTIONS_INIT;
    options.stop_flag = &stop;
    CursorPtr cursor = OpenCursor(file.get(), c.family, c.camera, &options);
    ASSERT_NE(cursor, nullptr);
    // One buffer big enough for any family's record.
    union {
      bbk_alarm_t alarm;
      bbk_obd_t obd;
      bbk_personnel_t person;
      bbk_camera_event_t event;
    } record;
    // Picks the function and the union member that fit the case. A family added to the cases needs
    // its own branch, as the default reads camera events.
    const auto next = [&] {
      switch (c.family) {
        case BBK_RECORDS_ALARM: return bbk_cursor_next_alarm(cursor.get(), &record.alarm, nullptr);
        case BBK_RECORDS_OBD: return bbk_cursor_next_obd(cursor.get(), &record.obd, nullptr);
        case BBK_RECORDS_PERSONNEL:
          return bbk_cursor_next_personnel(cursor.get(), &record.person, nullptr);
        default: return bbk_cursor_next_camera_event(cursor.get(), &record.event, nullptr);
      }
    };
    // One record has to come through first, so that the stop meets a cursor already in the middle
    // of its stream.
    ASSERT_EQ(next(), BBK_OK);
    stop = 1;
    // The flag works between records too, even if the document being read still holds more of
    // them.
    EXPECT_EQ(next(), BBK_STOPPED);
    stop = 0;
    // Lowering the flag does not revive the cursor: the stop is final, and the same code comes
    // back.
    EXPECT_EQ(next(), BBK_STOPPED);
  }
}

TEST_F(RecordCursorTest, ProgressCountsTheStreamsDocuments) {
  struct Case {
    int family;
    std::string path;
    const char* camera;
    size_t documents;
  };
  // 7200 / 3 = 2400 samples, each a document of its own in the stream.
  const size_t samples = kPlan.seconds / kPlan.sample_every;
  const Case cases[] = {
      {BBK_RECORDS_OBD, Full(), nullptr, samples},
      {BBK_RECORDS_PERSONNEL, Full(), nullptr,
       kPlan.seconds * kPlan.people_per_day / 86400 / kPlan.people_per_duty},
      {BBK_RECORDS_CAMERA_STATUS, Camera(), RecorderDay::kCameraId, samples},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    std::vector<double> fractions;
    bbk_read_options_t options = BBK_READ_OPTIONS_INIT;
    // The lambda captures nothing, so it converts to the plain function pointer the options take;
    // the list reaches it through progress_user.
    options.progress = [](double fraction, void* user) {
      static_cast<std::vector<double>*>(user)->push_back(fraction);
    };
    options.progress_user = &fractions;
    FilePtr file = OpenPath(c.path);
    CursorPtr cursor = OpenCursor(file.get(), c.family, c.camera, &options);
    ASSERT_NE(cursor, nullptr);
    bbk_obd_t obd;
    bbk_personnel_t person;
    bbk_camera_status_t sample;
    int code;
    do {
      // The function has to match the family the cursor was opened for, so each has its own branch
      // and buffer. The records are discarded, as only the calls to progress count.
      code = c.family == BBK_RECORDS_OBD ? bbk_cursor_next_obd(cursor.get(), &obd, nullptr)
             : c.family == BBK_RECORDS_PERSONNEL
                 ? bbk_cursor_next_personnel(cursor.get(), &person, nullptr)
                 : bbk_cursor_next_camera_status(cursor.get(), &sample, nullptr);
    } while (code == BBK_OK);
    EXPECT_EQ(code, BBK_DONE);
    // One call for each document and one more at the end: 2401 for the sample streams and 3 for
    // the personnel. Fatal, because the checks below index from the back and need two entries.
    ASSERT_EQ(fractions.size(), c.documents + 1);
    // Equal neighbours are allowed, which the last two calls need.
    for (size_t i = 1; i < fractions.size(); ++i) EXPECT_LE(fractions[i - 1], fractions[i]);
    // The last document already reports 1.0, and the call at the end of the stream repeats it.
    EXPECT_EQ(fractions[fractions.size() - 2], 1.0);
    EXPECT_EQ(fractions.back(), 1.0);
  }
}

TEST_F(RecordCursorTest, RefusesWhatTheFileOrCallDoesNotFit) {
  struct Case {
    const char* name;
    std::string path;
    int family;
    const char* camera;
    int code;
    // Only a part of the message is compared, enough to show that it names the stream, camera or
    // family at fault.
    const char* message_part;
  };
  // The first five calls are valid but ask for something the file does not hold, hence
  // BBK_ENOTFOUND; the last four are wrong for any file, hence BBK_EINVAL. The id CAM0 is only the
  // beginning of the camera's id and must not match it.
  const Case cases[] = {
      {"personnel in a one-stream file", StatusOnly(), BBK_RECORDS_PERSONNEL, nullptr,
       BBK_ENOTFOUND, "no personnel stream"},
      {"camera in a status file", Full(), BBK_RECORDS_CAMERA_STATUS, RecorderDay::kCameraId,
       BBK_ENOTFOUND, "CAM07"},
      {"another camera", Camera(), BBK_RECORDS_CAMERA_EVENT, "CAM08", BBK_ENOTFOUND, "CAM08"},
      {"a camera's id cut short", Camera(), BBK_RECORDS_CAMERA_ALARM, "CAM0", BBK_ENOTFOUND,
       "CAM0"},
      {"alarms in a camera file", Camera(), BBK_RECORDS_ALARM, nullptr, BBK_ENOTFOUND,
       "no status stream"},
      {"family 0", Full(), 0, nullptr, BBK_EINVAL, "family 0"},
      {"family 11", Full(), 11, nullptr, BBK_EINVAL, "family 11"},
      {"camera family without an id", Camera(), BBK_RECORDS_CAMERA_STATUS, nullptr, BBK_EINVAL,
       "camera_id is NULL"},
      {"an id for the status stream", Full(), BBK_RECORDS_OBD, RecorderDay::kCameraId, BBK_EINVAL,
       "camera_id is given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilePtr file = OpenPath(c.path);
    bbk_cursor_t* cursor = nullptr;
    bbk_error_t error;
    EXPECT_EQ(bbk_cursor_open(file.get(), c.family, c.camera, nullptr, &cursor, &error), c.code);
    // The error struct has to repeat the code that the function returned.
    EXPECT_EQ(error.code, c.code);
    EXPECT_NE(std::strstr(error.message, c.message_part), nullptr) << error.message;
    EXPECT_EQ(cursor, nullptr) << "out pointers are written only on success";
  }
}

TEST_F(RecordCursorTest, NextFunctionsServeTheirOwnFamily) {
  FilePtr file = OpenPath(Full());
  // Two cursors are open on one file at the same time, each with a place of its own.
  CursorPtr obd = OpenCursor(file.get(), BBK_RECORDS_OBD, nullptr, nullptr);
  CursorPtr alarm = OpenCursor(file.get(), BBK_RECORDS_ALARM, nullptr, nullptr);
  ASSERT_NE(obd, nullptr);
  EXPECT_EQ(bbk_cursor_family(obd.get()), BBK_RECORDS_OBD);
  // A null cursor has no family, which is reported as 0 and not as an error.
  EXPECT_EQ(bbk_cursor_family(nullptr), 0);
  bbk_status_t status;
  bbk_alarm_t alarm_record;
  bbk_car_bus_t car;
  bbk_obd_t obd_record;
  bbk_error_t error;
  // A typed function checks the cursor's family before it reads, so a record is never written into
  // a buffer of another type.
  EXPECT_EQ(bbk_cursor_next_status(obd.get(), &status, &error), BBK_EINVAL);
  EXPECT_NE(std::strstr(error.message, "family 5"), nullptr) << error.message;
  EXPECT_EQ(bbk_cursor_next_alarm(obd.get(), &alarm_record, nullptr), BBK_EINVAL);
  EXPECT_EQ(bbk_cursor_next_car_bus(obd.get(), &car, nullptr), BBK_EINVAL);
  EXPECT_EQ(bbk_cursor_next_obd(alarm.get(), &obd_record, nullptr), BBK_EINVAL);
  // A null cursor, a null record and, below, a null file and out pointer are all refused with a
  // code.
  EXPECT_EQ(bbk_cursor_next_obd(nullptr, &obd_record, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_cursor_next_obd(obd.get(), nullptr, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_cursor_open(nullptr, BBK_RECORDS_OBD, nullptr, nullptr, nullptr, &error),
            BBK_EINVAL);
  // A refused call takes nothing from the cursor.
  EXPECT_EQ(bbk_cursor_next_obd(obd.get(), &obd_record, nullptr), BBK_OK);
  // Closing null has no effect, so cleanup code need not check first.
  bbk_cursor_close(nullptr);
}

}  // namespace
