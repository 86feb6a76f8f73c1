// Reading and writing through include/bbkconv/bbk.h share one struct per
// record family: every record the cursors hand out for a day written by the
// legacy full writer, given unchanged to a bbk_writer_t with the file's own
// header, makes that file again byte for byte.
#include <bbkconv/bbk.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::ReadFileBytes;
using bbkconv_test::RecorderDay;
using bbkconv_test::ScratchDir;

// Two hours, a sample every three seconds, with every record family.
constexpr RecorderDay::Plan kPlan{7200, 3, 0, 60, 96, 4};

// Stateless deleters for the unique_ptr aliases below, so a handle is closed on whichever path
// leaves a scope, an ASSERT's early return included. unique_ptr does not call its deleter on a
// null pointer, so an empty handle closes nothing.
struct FileCloser {
  void operator()(bbk_file_t* f) const { bbk_file_close(f); }
};
struct CursorCloser {
  void operator()(bbk_cursor_t* c) const { bbk_cursor_close(c); }
};
struct WriterCloser {
  void operator()(bbk_writer_t* w) const { bbk_writer_close(w); }
};
using FilePtr = std::unique_ptr<bbk_file_t, FileCloser>;
using CursorPtr = std::unique_ptr<bbk_cursor_t, CursorCloser>;
using WriterPtr = std::unique_ptr<bbk_writer_t, WriterCloser>;

// Uses EXPECT because gtest's ASSERT macros can only return from void functions. If the open fails
// the result is an empty pointer, so callers assert on it before they use it.
FilePtr Open(const std::string& path) {
  bbk_file_t* file = nullptr;
  bbk_error_t error;
  EXPECT_EQ(bbk_file_open(path.c_str(), &file, &error), BBK_OK) << path << ": " << error.message;
  return FilePtr(file);
}

// Every record of family until the cursor's end; a family whose stream the
// file lacks has none.
template <typename Record>
std::vector<Record> ReadAll(const bbk_file_t* file, int family, const char* camera_id,
                            int (*next)(bbk_cursor_t*, Record*, bbk_error_t*)) {
  std::vector<Record> records;
  bbk_cursor_t* raw = nullptr;
  bbk_error_t error;
  const int opened = bbk_cursor_open(file, family, camera_id, nullptr, &raw, &error);
  // A missing stream gives an empty vector and no test failure here; the size checks in the test
  // notice a family that should have been there.
  if (opened == BBK_ENOTFOUND) return records;
  EXPECT_EQ(opened, BBK_OK) << error.message;
  // Owns the cursor from here on. If the open failed with another code, raw is still null and the
  // loop below is skipped.
  CursorPtr cursor(raw);
  Record record;
  int code = BBK_OK;
  while (cursor && (code = next(cursor.get(), &record, &error)) == BBK_OK) {
    records.push_back(record);
  }
  // The loop must end with BBK_DONE, so a read error halfway is not taken for the end of the data.
  // Without a cursor, code still holds its first value BBK_OK, and the failed open is reported
  // once, not twice.
  EXPECT_EQ(code, cursor ? BBK_DONE : BBK_OK) << error.message;
  return records;
}

// The records of the families a writer takes, as the cursors read them: the
// status stream's and the personnel of one file, the camera events of a
// camera's stream.
struct DayRecords {
  std::vector<bbk_status_t> status;
  std::vector<bbk_alarm_t> alarms;
  std::vector<bbk_transit_bus_t> transit;
  // At most one of car and transit is filled from a full file; the test expects the other to be
  // empty.
  std::vector<bbk_car_bus_t> car;
  std::vector<bbk_obd_t> obd;
  std::vector<bbk_personnel_t> people;
  std::vector<bbk_camera_event_t> events;
};

// The families of the main file are read with no camera id. Camera events come from the second
// file, where the id picks the stream. The result holds copies of the records, so it does not
// depend on the cursors, which are closed by then.
DayRecords ReadDay(const bbk_file_t* file, const bbk_file_t* camera_file) {
  DayRecords day;
  day.status = ReadAll(file, BBK_RECORDS_STATUS, nullptr, &bbk_cursor_next_status);
  day.alarms = ReadAll(file, BBK_RECORDS_ALARM, nullptr, &bbk_cursor_next_alarm);
  day.transit = ReadAll(file, BBK_RECORDS_TRANSIT_BUS, nullptr, &bbk_cursor_next_transit_bus);
  day.car = ReadAll(file, BBK_RECORDS_CAR_BUS, nullptr, &bbk_cursor_next_car_bus);
  day.obd = ReadAll(file, BBK_RECORDS_OBD, nullptr, &bbk_cursor_next_obd);
  day.people = ReadAll(file, BBK_RECORDS_PERSONNEL, nullptr, &bbk_cursor_next_personnel);
  day.events = ReadAll(camera_file, BBK_RECORDS_CAMERA_EVENT, RecorderDay::kCameraId,
                       &bbk_cursor_next_camera_event);
  return day;
}

// Records compared whole, reserved bytes included.
template <typename Record>
bool Same(const std::vector<Record>& a, const std::vector<Record>& b) {
  // Sizes are compared first, since memcmp reads a.size() records from both sides. The empty test
  // comes before memcmp because data() of an empty vector may be null, which memcmp does not allow
  // even for zero bytes.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Record)) == 0);
}

// Leaves out the events: the test reads them from the same camera file for both days, so comparing
// them would prove nothing. What the writer does with events can show only in the comparison of
// the file bytes.
void ExpectSameDay(const DayRecords& a, const DayRecords& b) {
  EXPECT_TRUE(Same(a.status, b.status));
  EXPECT_TRUE(Same(a.alarms, b.alarms));
  EXPECT_TRUE(Same(a.transit, b.transit));
  EXPECT_TRUE(Same(a.car, b.car));
  EXPECT_TRUE(Same(a.obd, b.obd));
  EXPECT_TRUE(Same(a.people, b.people));
}

// The file's header as the writer takes it; the texts live as long as file.
bbk_write_header_t WriteHeaderOf(const bbk_file_t* file) {
  // Zeroed first, so that a failed read leaves empty fields to copy and not stray pointers.
  bbk_header_t read{};
  bbk_error_t error;
  EXPECT_EQ(bbk_file_header(file, &read, &error), BBK_OK) << error.message;
  bbk_write_header_t header{};
  header.date = read.date;
  header.terminal_id = read.terminal_id;
  header.device_cmp = read.device_cmp;
  header.device_lce = read.device_lce;
  header.device_dbv = read.device_dbv;
  header.device_dmcu = read.device_dmcu;
  // Slots are copied index for index, so an input keeps its position as well as its name.
  for (int i = 0; i < 9; ++i) header.input_names[i] = read.input_names[i];
  return header;
}

// add is the writer function for one family, and Record is deduced from both arguments, so a
// vector paired with another family's function does not compile. A failed ASSERT leaves only this
// function: the caller goes on with the next family, but the test is already marked as failed.
template <typename Record>
void AddAll(bbk_writer_t* writer, const std::vector<Record>& records,
            int (*add)(bbk_writer_t*, const Record*, bbk_error_t*)) {
  for (const Record& record : records) {
    bbk_error_t error;
    ASSERT_EQ(add(writer, &record, &error), BBK_OK) << error.message;
  }
}

// Writes day with header into path through a writer.
void WriteDay(const bbk_write_header_t& header, const DayRecords& day, const std::string& path) {
  bbk_writer_t* raw = nullptr;
  bbk_error_t error;
  ASSERT_EQ(bbk_writer_open(path.c_str(), nullptr, &raw, &error), BBK_OK) << error.message;
  // Takes over the writer at once, so the ASSERT returns below still close it.
  WriterPtr writer(raw);
  ASSERT_EQ(bbk_writer_set_header(writer.get(), &header, &error), BBK_OK) << error.message;
  // Each family is handed over whole, one after another, not merged by time. How the families are
  // arranged in the file is left to the writer, and the byte comparison in the test checks the
  // outcome.
  AddAll(writer.get(), day.status, &bbk_writer_add_status);
  AddAll(writer.get(), day.alarms, &bbk_writer_add_alarm);
  AddAll(writer.get(), day.transit, &bbk_writer_add_transit);
  AddAll(writer.get(), day.car, &bbk_writer_add_car);
  AddAll(writer.get(), day.obd, &bbk_writer_add_obd);
  AddAll(writer.get(), day.people, &bbk_writer_add_personnel);
  AddAll(writer.get(), day.events, &bbk_writer_add_camera_event);
  // finish is called explicitly so that its result can be checked. The writer is then closed as
  // this function returns, before the test opens path for reading.
  ASSERT_EQ(bbk_writer_finish(writer.get(), &error), BBK_OK) << error.message;
}

// The fixture's records with every field of the bus, OBD, alarm, camera
// event and personnel records set, each to its own value, so that a field
// lost or swapped on the way changes the file.
template <typename Record, typename Field, size_t N>
void SetEach(Record* record, Field Record::*const (&fields)[N], size_t seed) {
  // Field k of record seed gets seed * 100 + k + 1: the fourth field of record 2 becomes 204. With
  // fewer than 100 fields in a list, neighbouring records do not share values unless Field is too
  // narrow to hold them. Numbering starts again at each call, so two lists of one record may use
  // the same numbers.
  for (size_t k = 0; k < N; ++k) record->*fields[k] = static_cast<Field>(seed * 100 + k + 1);
}

// The record is 4-byte packed, so its doubles are set by name: a member
// pointer would not know that they may be misaligned.
void SetTransitDoubles(TransitBusRecord* r, size_t seed) {
  // Same numbering as SetEach: record 3 gets 301 for vehicleSpeed up to 315 for systemV24. A new
  // double needs the next free offset to stay distinguishable.
  const double base = static_cast<double>(seed * 100);
  r->vehicleSpeed = base + 1;
  r->engineSpeed = base + 2;
  r->vehicleTotalDistance = base + 3;
  r->engineTotalRunTime = base + 4;
  r->engineCoolantTemp = base + 5;
  r->batteryVoltage = base + 6;
  r->engineLoad = base + 7;
  r->acceleratorPedal = base + 8;
  r->instantaneousFuelConsumption = base + 9;
  r->fuelEconomyMeasure = base + 10;
  r->engineOilPressuse = base + 11;
  r->totalFuelUsed = base + 12;
  r->hydraulicLevelLow = base + 13;
  r->systemV12 = base + 14;
  r->systemV24 = base + 15;
}

// Changes the records in place, so it has to run before the day is copied or written. A field
// added to one of these records is covered only once it is put in the matching list or set by hand
// below.
void FillEveryField(RecorderDay* day) {
  // One list per field type, because SetEach deduces a single Field for the whole array.
  static constexpr uint32_t ObdRecord::*kObdWords[] = {&ObdRecord::Engline_rpm,
                                                       &ObdRecord::Speed,
                                                       &ObdRecord::Vehicles_travel,
                                                       &ObdRecord::Gross_vehicle_range,
                                                       &ObdRecord::Fuel_charge,
                                                       &ObdRecord::Fuel_consumption,
                                                       &ObdRecord::Average_Fuel_consumption,
                                                       &ObdRecord::Total_burnoff,
                                                       &ObdRecord::Intake_pressure,
                                                       &ObdRecord::Oil_pressure,
                                                       &ObdRecord::Actual_comm_rail_pressure,
                                                       &ObdRecord::Comm_rail_pressure_target_v,
                                                       &ObdRecord::Main_spray_duration,
                                                       &ObdRecord::Spray_duration_1};
  static constexpr double ObdRecord::*kObdDoubles[] = {&ObdRecord::Intake_temperature,
                                                       &ObdRecord::Coolant_temperature};
  static constexpr uint8_t ObdRecord::*kObdBytes[] = {
      &ObdRecord::Hand_break_stat, &ObdRecord::Normal_break_stat, &ObdRecord::Normal_accelerator};
  static constexpr uint32_t CarBusRecord::*kCarWords[] = {
      &CarBusRecord::gearPosition,    &CarBusRecord::speed,      &CarBusRecord::footBrake,
      &CarBusRecord::accelerator,     &CarBusRecord::mileage,    &CarBusRecord::rpm,
      &CarBusRecord::fuelConsumption, &CarBusRecord::brakePedal, &CarBusRecord::coolantTemp};
  static constexpr int32_t TransitBusRecord::*kTransitInts[] = {
      &TransitBusRecord::clutchSwitch,
      &TransitBusRecord::brakeSwitch,
      &TransitBusRecord::handBrakeSwitch,
      &TransitBusRecord::transitRunStatus,
      &TransitBusRecord::crimeAlarm,
      &TransitBusRecord::transissionCurrentGear,
      &TransitBusRecord::fire,
      &TransitBusRecord::frontBikeRackDeployed,
      &TransitBusRecord::frontDoorLocked,
      &TransitBusRecord::hazardSwitch,
      &TransitBusRecord::kneelRaiseStatus,
      &TransitBusRecord::rampInterlock,
      &TransitBusRecord::rearDoorLocked,
      &TransitBusRecord::stopRequest,
      &TransitBusRecord::leftSignal,
      &TransitBusRecord::rightSignal,
      &TransitBusRecord::seatBelt,
      &TransitBusRecord::wipers,
      &TransitBusRecord::lowBrakeAir,
      &TransitBusRecord::lowSecondAir,
      &TransitBusRecord::noChargeWarning,
      &TransitBusRecord::enableRampInterlock,
      &TransitBusRecord::headLight,
      &TransitBusRecord::tailLight};
  for (size_t i = 0; i < day->obd.size(); ++i) {
    SetEach(&day->obd[i], kObdWords, i);
    SetEach(&day->obd[i], kObdDoubles, i);
    // The seed alternates between 0 and 1 so the values fit in a byte: 1 to 3 for even records,
    // 101 to 103 for odd ones. With i itself, record 3 would ask for 301, which a uint8_t stores
    // as 45.
    SetEach(&day->obd[i], kObdBytes, i % 2);
  }
  for (size_t i = 0; i < day->car.size(); ++i) SetEach(&day->car[i], kCarWords, i);
  for (size_t i = 0; i < day->transit.size(); ++i) {
    SetTransitDoubles(&day->transit[i], i);
    SetEach(&day->transit[i], kTransitInts, i);
    // The 64-bit field does not fit the int32_t list, so it is set apart, with its own step:
    // record 4 gets 4007.
    day->transit[i].odoMeter = static_cast<int64_t>(i) * 1000 + 7;
  }
  for (size_t i = 0; i < day->alarms.size(); ++i) {
    // Three consecutive numbers, so a swap within one record shows: the first alarm gets 1, 2 and
    // 3. They stay different from each other even where a byte wraps past 255.
    day->alarms[i].bj = static_cast<uint8_t>(i + 1);
    day->alarms[i].ch = static_cast<uint8_t>(i + 2);
    day->alarms[i].step = static_cast<uint8_t>(i + 3);
  }
  for (size_t i = 0; i < day->events.size(); ++i) {
    BwcEventRecord& e = day->events[i];
    e.race = static_cast<uint8_t>(i + 1);
    e.stype = static_cast<uint16_t>(i + 4);
    // Limits the number to three digits, which bounds the longest text below to the eight
    // characters of "info 999". The leading letter tells the fields of one event apart, as they
    // all share n.
    const unsigned n = static_cast<unsigned>(i % 1000);
    std::snprintf(e.pid, sizeof(e.pid), "P%u", n);
    std::snprintf(e.mdvrs, sizeof(e.mdvrs), "M%u", n);
    std::snprintf(e.vehicle, sizeof(e.vehicle), "V%u", n);
    std::snprintf(e.did, sizeof(e.did), "D%u", n);
    std::snprintf(e.kinfo, sizeof(e.kinfo), "info %u", n);
  }
  for (size_t i = 0; i < day->people.size(); ++i) {
    // People of another kind keep the esec the fixture gave them.
    if (day->people[i].kind == 0) day->people[i].esec = static_cast<uint16_t>(i + 9);
  }
}

// Runs the trip once for each bus family, as one full file holds only one of them. Each case
// writes with the legacy writer, reads the records, writes them again with the new writer and
// compares first the records, then the bytes.
TEST(RoundTrip, CursorsToWriterRemakeTheLegacyFullWritersFile) {
  RecorderDay day = RecorderDay::Make(kPlan);
  FillEveryField(&day);
  RecorderDay transit_day = day;  // without car-bus records a file holds the transit bus
  transit_day.car.clear();
  struct Case {
    const char* name;
    const RecorderDay* day;
    // Record counts expected from the file, not from the day: the first case has transit records
    // in its day but expects none, since car-bus records take their place.
    size_t car;
    size_t transit;
  };
  const Case cases[] = {
      {"car bus", &day, day.car.size(), 0},
      {"transit bus", &transit_day, 0, day.transit.size()},
  };
  // Declared before the file handles, so it is destroyed after them and the files are closed by
  // then.
  ScratchDir dir;
  const std::string camera_path = dir.File("camera.bbk");
  ASSERT_TRUE(day.WriteCamera(camera_path));
  const FilePtr camera = Open(camera_path);
  ASSERT_TRUE(camera);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string legacy_path = dir.File(std::string(c.name) + " legacy.bbk");
    const std::string written_path = dir.File(std::string(c.name) + " written.bbk");
    ASSERT_TRUE(c.day->WriteFull(legacy_path));
    const FilePtr legacy = Open(legacy_path);
    ASSERT_TRUE(legacy);
    const DayRecords read = ReadDay(legacy.get(), camera.get());
    // Every family is there, so that the comparisons below hold something.
    EXPECT_EQ(read.status.size(), c.day->status.size());
    EXPECT_EQ(read.alarms.size(), c.day->alarms.size());
    EXPECT_EQ(read.car.size(), c.car);
    EXPECT_EQ(read.transit.size(), c.transit);
    EXPECT_EQ(read.obd.size(), c.day->obd.size());
    EXPECT_EQ(read.people.size(), c.day->people.size());
    EXPECT_EQ(read.events.size(), c.day->events.size());

    // The header's texts belong to legacy, which stays open until the end of this iteration.
    WriteDay(WriteHeaderOf(legacy.get()), read, written_path);
    const FilePtr written = Open(written_path);
    ASSERT_TRUE(written);
    // Comes before the byte comparison because it names the family that differs, while the bytes
    // only tell that something does.
    ExpectSameDay(ReadDay(written.get(), camera.get()), read);
    EXPECT_EQ(ReadFileBytes(written_path), ReadFileBytes(legacy_path));
  }
}

}  // namespace
