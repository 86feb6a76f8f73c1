/*
 * Checks which documents of the main stream carry the alarms, camera events and bus records, and
 * in what key order. Each case fills plain vectors, points a MainStreamContent at them, builds the
 * stream and compares it as canonical JSON with a document pieced together from the text helpers.
 * Every sample function has a matching text here or in record_samples.h, so a changed sample value
 * needs the same change in its text. One table covers full status records, the other compact ones,
 * whose rules for alarms differ.
 */
#include "writing/main_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/test_util.h"
#include "tests/writing/record_samples.h"

namespace bbkconv {
namespace {

using bbkconv_test::Alarm;
using bbkconv_test::AlarmDoc;
using bbkconv_test::CanonicalFromJson;
using bbkconv_test::CanonicalJson;
using bbkconv_test::MakeTime;

// 12.5 has an exact float value, so the expected text can say 12.5 without rounding digits.
CompactStatusRecord CompactSample(uint16_t second) {
  return bbkconv_test::CompactSample(second, 12.5f);
}
// Year 16 shows how years are padded: the event's own time is expected as 0016-01-02, but the
// gpstime of a leading document made from it as 16-01-02.
BwcEventRecord Event(uint8_t race) {
  return bbkconv_test::EventAt(MakeTime(16, 1, 2, 3, 4, 5), race);
}
std::string EventDoc(int race) { return bbkconv_test::EventDocAt("0016-01-02 03:04:05", race); }

// Zeroing first leaves the valid flags and alarm bits off. The speed of 30 is then expected
// nowhere in the output, as SampleDoc has only gpstime.
StatusRecord Sample(uint16_t second) {
  StatusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = MakeTime(2016, 3, 5, 7, 8, second);
  r.speed = 30;
  return r;
}

// The leading 0 of the seconds is in the literal, so second must be 0 to 9. The rest is either
// empty or starts with its own comma: SampleDoc(2, "") gives {"gpstime": "2016-03-05 07:08:02"}.
std::string SampleDoc(uint16_t second, const std::string& rest) {
  return R"({"gpstime": "2016-03-05 07:08:0)" + std::to_string(second) + "\"" + rest + "}";
}

ObdRecord Obd() {
  ObdRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = MakeTime(2016, 3, 5, 7, 0, 0);
  r.Engline_rpm = 900;
  return r;
}

// Unlike a status sample, a bus record is expected with all these keys even where the value is
// zero. Only the time and the 900 come from Obd().
constexpr char kObdDoc[] =
    R"({"time": "2016-03-05 07:00:00", "Engline_rpm": 900, "Speed": 0, "Vehicles_travel": 0,)"
    R"( "Gross_vehicle_range": 0, "Fuel_charge": 0, "Fuel_consumption": 0,)"
    R"( "Average_Fuel_consumption": 0, "Total_burnoff": 0, "Intake_pressure": 0, "Oil_pressure": 0,)"
    R"( "Actual_comm_rail_pressure": 0, "Comm_rail_pressure_target_v": 0, "Main_spray_duration": 0,)"
    R"( "Spray_duration_1": 0, "Intake_temperature": 0.0, "Coolant_temperature": 0.0,)"
    R"( "Hand_break_stat": 0, "Normal_break_stat": 0, "Normal_accelerator": 0})";

CarBusRecord Car() {
  CarBusRecord r{};
  r.time = MakeTime(2016, 3, 5, 7, 0, 1);
  r.rpm = 2000;
  return r;
}

constexpr char kCarDoc[] =
    R"({"time": "2016-03-05 07:00:01", "gearPosition": 0, "speed": 0, "footBrake": 0,)"
    R"( "accelerator": 0, "mileage": 0, "rpm": 2000, "fuelConsumption": 0, "brakePedal": 0,)"
    R"( "coolantTemp": 0})";

TransitBusRecord Transit() {
  TransitBusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = MakeTime(2016, 3, 5, 7, 0, 2);
  r.odoMeter = 7;
  return r;
}

// The odometer is the one value set besides the time. $numberLong is extended JSON for a 64-bit
// integer, so the expected type is spelled out as well as the value 7.
constexpr char kTransitDoc[] =
    R"({"time": "2016-03-05 07:00:02", "vehicleSpeed": 0.0, "engineSpeed": 0.0,)"
    R"( "vehicleTotalDistance": 0.0, "engineTotalRunTime": 0.0, "engineCoolantTemp": 0.0,)"
    R"( "batteryVoltage": 0.0, "engineLoad": 0.0, "acceleratorPedal": 0.0, "clutchSwitch": 0,)"
    R"( "brakeSwitch": 0, "handBrakeSwitch": 0, "instantaneousFuelConsumption": 0.0,)"
    R"( "fuelEconomyMeasure": 0.0, "engineOilPressuse": 0.0, "totalFuelUsed": 0.0,)"
    R"( "transitRunStatus": 0, "crimeAlarm": 0, "transissionCurrentGear": 0, "fire": 0,)"
    R"( "frontBikeRackDeployed": 0, "frontDoorLocked": 0, "hazardSwitch": 0,)"
    R"( "kneelRaiseStatus": 0, "rampInterlock": 0, "rearDoorLocked": 0, "stopRequest": 0,)"
    R"( "odoMeter": {"$numberLong": "7"}, "leftSignal": 0, "rightSignal": 0, "seatBelt": 0,)"
    R"( "wipers": 0, "lowBrakeAir": 0, "lowSecondAir": 0, "hydraulicLevelLow": 0.0,)"
    R"( "noChargeWarning": 0, "enableRampInterlock": 0, "headLight": 0, "tailLight": 0,)"
    R"( "systemV12": 0.0, "systemV24": 0.0})";

// Finish gives a pointer that is not freed here, and the text is made from it while the local
// stream is still alive.
std::string Built(const MainStreamContent& content) {
  ItemArrayDocument stream("bson");
  BuildMainStream(content, &stream);
  const bson_t* doc = stream.Finish();
  return CanonicalJson(bson_get_data(doc), doc->len);
}

// Inputs of the case table, kept alive while the content points into them.
struct Inputs {
  // The case tables fill these by position, so the order of the fields is part of every case.
  // Swapping two would move a case's records to another family, and an empty {} would still
  // compile.
  std::vector<StatusRecord> records;
  std::vector<CompactStatusRecord> compact;
  std::vector<AlarmRecord> alarms;
  std::vector<BwcEventRecord> events;
  std::vector<ObdRecord> obd;
  std::vector<CarBusRecord> car;
  std::vector<TransitBusRecord> transit;
};

// The content only points into in, which must outlive it. The obd, car and transit pointers are
// therefore never null here, and a family without records is an empty vector. Compact records are
// left out, as this content is for full status records.
MainStreamContent FullContent(const Inputs& in) {
  MainStreamContent content;
  content.records = SpanOf(&in.records);
  content.encoding.alarm_form = AlarmForm::kAlarmsArray;
  content.encoding.vehicle_bus_group = true;
  content.alarms = SpanOf(&in.alarms);
  content.events = SpanOf(&in.events);
  content.obd = &in.obd;
  content.car = &in.car;
  content.transit = &in.transit;
  return content;
}

// The families belong to the first record that is really written, not the first one given: when
// record 1 has year 0, record 2 carries them all.
TEST(MainStream, PlacesEachFamilyOnceInTheFirstWrittenDocument) {
  struct Case {
    const char* name;
    Inputs in;
    std::string expected;
  };
  StatusRecord year_zero = Sample(1);
  year_zero.time.wYear = 0;
  // With canValid set, the bus keys appear in the record's document, and the placed families must
  // come after them.
  StatusRecord with_bus = Sample(1);
  with_bus.canValid = 1;
  with_bus.canSpeed = 50;
  StatusRecord acc = Sample(2);
  // Bit 1 yields an alarm of type 17 that starts and ends at this record's own second, 07:08:02,
  // but only when no alarm records are given. The case with every family uses the same record and
  // expects no alarm on it.
  acc.alarmBits = 1u << 1;
  // Without status records, events and alarms get a leading document each, timed 16-01-02 03:04:05
  // and 06:00:00 from their own records, while the obd and car records given are dropped. With
  // status records but no alarm records, the first document still has an empty alarms array.
  const Case cases[] = {
      {"no status records: BWC-only, then alarm-only document",
       {{}, {}, {Alarm(1)}, {Event(1), Event(2)}, {Obd()}, {Car()}, {}},
       R"({"bson": [{"gpstime": "16-01-02 03:04:05", "bwcevent": [)" + EventDoc(1) + ", " +
           EventDoc(2) + R"(]}, {"gpstime": "2016-03-05 06:00:00", "alarms": [)" + AlarmDoc(1) +
           "]}]}"},
      {"events without alarm records follow the derived alarms",
       {{Sample(1), acc}, {}, {}, {Event(1)}, {}, {}, {}},
       R"({"bson": [)" + SampleDoc(1, R"(, "alarms": [], "bwcevent": [)" + EventDoc(1) + "]") +
           ", " +
           SampleDoc(
               2,
               R"(, "alarms": [{"type": 17, "from": "2016-03-05 07:08:02", "to": "2016-03-05 07:08:02"}])") +
           "]}"},
      {"every family: alarms, bwcevent, obd, hkcan after the bus group",
       {{with_bus, acc}, {}, {Alarm(1), Alarm(2)}, {Event(3)}, {Obd()}, {Car()}, {Transit()}},
       R"({"bson": [)" +
           SampleDoc(1, R"(, "can_bcan": true, "can_unitspeed": 0, "can_speed": 50, "alarms": [)" +
                            AlarmDoc(1) + ", " + AlarmDoc(2) + R"(], "bwcevent": [)" + EventDoc(3) +
                            R"(], "obd": [)" + kObdDoc + R"(], "hkcan": [)" + kCarDoc + "]") +
           ", " + SampleDoc(2, "") + "]}"},
      {"transit records alone give can",
       {{Sample(1)}, {}, {}, {}, {}, {}, {Transit()}},
       R"({"bson": [)" +
           SampleDoc(1, R"(, "alarms": [], "can": [)" + std::string(kTransitDoc) + "]") + "]}"},
      {"a first record of year 0 passes everything on",
       {{year_zero, Sample(2)}, {}, {Alarm(1)}, {Event(1)}, {Obd()}, {}, {}},
       R"({"bson": [)" +
           SampleDoc(2, R"(, "alarms": [)" + AlarmDoc(1) + R"(], "bwcevent": [)" + EventDoc(1) +
                            R"(], "obd": [)" + kObdDoc + "]") +
           "]}"},
      {"all records of year 0: no family is written",
       {{year_zero, year_zero}, {}, {Alarm(1)}, {Event(1)}, {Obd()}, {Car()}, {}},
       R"({"bson": []})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Built(FullContent(c.in)), CanonicalFromJson(c.expected));
  }
}

// Nothing is derived for compact records: without alarm records the alarms key is absent, where a
// full first record would have an empty array.
TEST(MainStream, CompactRecordsCarryOnlyPlacedAlarmsAndEvents) {
  struct Case {
    const char* name;
    Inputs in;
    std::string expected;
  };
  // Left without its closing brace so that a case can append the placed families. The second
  // document is closed, since it never gets any.
  const std::string compact1 = R"({"gpstime": "2016-03-05 07:08:01", "voltage": 12.5)";
  const std::string compact2 = R"({"gpstime": "2016-03-05 07:08:02", "voltage": 12.5})";
  const Case cases[] = {
      {"first document gets alarms, then events",
       {{}, {CompactSample(1), CompactSample(2)}, {Alarm(5)}, {Event(1)}, {}, {}, {}},
       R"({"bson": [)" + compact1 + R"(, "alarms": [)" + AlarmDoc(5) + R"(], "bwcevent": [)" +
           EventDoc(1) + "]}, " + compact2 + "]}"},
      {"no alarm records: no alarms key at all",
       {{}, {CompactSample(1), CompactSample(2)}, {}, {}, {}, {}, {}},
       R"({"bson": [)" + compact1 + "}, " + compact2 + "]}"},
      {"no compact records: leading documents",
       {{}, {}, {Alarm(5)}, {Event(1)}, {}, {}, {}},
       R"({"bson": [{"gpstime": "16-01-02 03:04:05", "bwcevent": [)" + EventDoc(1) +
           R"(]}, {"gpstime": "2016-03-05 06:00:00", "alarms": [)" + AlarmDoc(5) + "]}]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainStreamContent content;
    // Selects compact_records as the source. The encoding and the bus families keep their
    // defaults, and with no compact records the leading documents come out as they do for full
    // ones.
    content.compact = true;
    content.compact_records = SpanOf(&c.in.compact);
    content.alarms = SpanOf(&c.in.alarms);
    content.events = SpanOf(&c.in.events);
    EXPECT_EQ(Built(content), CanonicalFromJson(c.expected));
  }
}

}  // namespace
}  // namespace bbkconv
