// Writing through include/bbkconv/bbk.h, against the shared library: the
// writer handle against the legacy full writer byte for byte, its failures,
// stream replacement, and the day merge against the legacy merge.
#include <bbkconv/bbk.h>
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::FileExists;
using bbkconv_test::ReadFileBytes;
using bbkconv_test::RecorderDay;
using bbkconv_test::ScratchDir;
using bbkconv_test::WriteFileBytes;

// Two hours, a sample every three seconds, with every record family.
constexpr RecorderDay::Plan kPlan{7200, 3, 0, 60, 96, 4};

struct FileCloser {
  void operator()(bbk_file_t* f) const { bbk_file_close(f); }
};
// Closing a writer that has not finished drops its output, as CloseWithoutFinishWritesNothing
// checks, so a test that ends early leaves no half-written target.
struct WriterCloser {
  void operator()(bbk_writer_t* w) const { bbk_writer_close(w); }
};
using FilePtr = std::unique_ptr<bbk_file_t, FileCloser>;
using WriterPtr = std::unique_ptr<bbk_writer_t, WriterCloser>;

// Gives a null FilePtr when the open fails, after recording the failure. Callers go on running, so
// they test the pointer before using it.
FilePtr OpenPath(const std::string& path) {
  bbk_file_t* file = nullptr;
  bbk_error_t error;
  EXPECT_EQ(bbk_file_open(path.c_str(), &file, &error), BBK_OK) << error.message;
  return FilePtr(file);
}

std::vector<bbk_status_t> ReadStatus(const std::string& path) {
  std::vector<bbk_status_t> records;
  FilePtr file = OpenPath(path);
  bbk_status_cursor_t* cursor = nullptr;
  bbk_error_t error;
  // The null test comes first so that no cursor is opened on a file that failed to open. The
  // failure is recorded with ADD_FAILURE because the function must still return a vector.
  if (!file || bbk_status_cursor_open(file.get(), nullptr, &cursor, &error) != BBK_OK) {
    ADD_FAILURE() << "no status cursor on " << path;
    return records;
  }
  bbk_status_t record;
  while (bbk_status_cursor_next(cursor, &record, &error) == BBK_OK) records.push_back(record);
  // The cursor is closed here, before the FilePtr closes the file on return. The loop ends at the
  // first code other than BBK_OK, so a failed read gives a shorter list, which callers see when
  // they compare it.
  bbk_status_cursor_close(cursor);
  return records;
}

// Compares the raw bytes of the structs, padding included, so it suits records that come from the
// same cursor code on both sides. The empty check keeps memcmp away from the null pointers that
// empty vectors may return.
bool SameRecords(const std::vector<bbk_status_t>& a, const std::vector<bbk_status_t>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

// A host's own records, as it would fill the C structs.
bbk_time_t CTime(SYSTEMTIME t) {  // by value: the event record is byte-packed
  bbk_time_t out{};
  out.year = t.wYear;
  out.month = t.wMonth;
  out.day = t.wDay;
  out.hour = t.wHour;
  out.minute = t.wMinute;
  out.second = t.wSecond;
  out.millisecond = t.wMilliseconds;
  return out;
}

// Copies the whole slot, including what follows the text's NUL. The assertion stops the build if
// the C struct and the legacy record ever differ in slot size, where a copy of N bytes would
// overrun or cut one of them.
template <size_t N, size_t M>
void CopyText(char (&to)[N], const char (&from)[M]) {
  static_assert(N == M, "same slot sizes");
  std::memcpy(to, from, N);
}

// The converters from here on start from a zeroed struct and copy field by field. A field that the
// fixture sets but a converter leaves out stays zero in the C record, and the byte comparison with
// the legacy file can then fail.
bbk_alarm_t CAlarm(const AlarmRecord& a) {
  bbk_alarm_t out{};
  out.start = CTime(a.from);
  out.end = CTime(a.to);
  out.type = a.type;
  out.bj = a.bj;
  out.ch = a.ch;
  out.step = a.step;
  out.text_is_utf8 = a.utf8;
  CopyText(out.text, a.ainfo);
  return out;
}

bbk_camera_event_t CEvent(const BwcEventRecord& e) {
  bbk_camera_event_t out{};
  out.time = CTime(e.time);
  out.category = e.ctype;
  out.main_type = e.mtype;
  out.sub_type = e.stype;
  out.race = e.race;
  CopyText(out.camera_id, e.bwcs);
  CopyText(out.person_id, e.pid);
  CopyText(out.recorder_id, e.mdvrs);
  CopyText(out.vehicle, e.vehicle);
  CopyText(out.device_id, e.did);
  CopyText(out.event_key, e.ekey);
  CopyText(out.info, e.kinfo);
  return out;
}

bbk_obd_t CObd(const ObdRecord& o) {
  bbk_obd_t out{};
  out.time = CTime(o.time);
  out.engine_rpm = o.Engline_rpm;
  out.speed = o.Speed;
  out.trip_distance = o.Vehicles_travel;
  out.total_distance = o.Gross_vehicle_range;
  out.fuel_level = o.Fuel_charge;
  out.fuel_consumption = o.Fuel_consumption;
  out.average_fuel_consumption = o.Average_Fuel_consumption;
  out.total_fuel_used = o.Total_burnoff;
  out.intake_pressure = o.Intake_pressure;
  out.oil_pressure = o.Oil_pressure;
  out.rail_pressure = o.Actual_comm_rail_pressure;
  out.rail_pressure_target = o.Comm_rail_pressure_target_v;
  out.main_injection_duration = o.Main_spray_duration;
  out.injection_duration_1 = o.Spray_duration_1;
  out.intake_temperature_c = o.Intake_temperature;
  out.coolant_temperature_c = o.Coolant_temperature;
  out.hand_brake = o.Hand_break_stat;
  out.foot_brake = o.Normal_break_stat;
  out.accelerator = o.Normal_accelerator;
  return out;
}

bbk_car_bus_t CCar(const CarBusRecord& c) {
  bbk_car_bus_t out{};
  out.time = CTime(c.time);
  out.gear_position = c.gearPosition;
  out.speed = c.speed;
  out.foot_brake = c.footBrake;
  out.accelerator = c.accelerator;
  out.mileage = c.mileage;
  out.engine_rpm = c.rpm;
  out.fuel_consumption = c.fuelConsumption;
  out.brake_pedal = c.brakePedal;
  out.coolant_temperature = c.coolantTemp;
  return out;
}

// The fields the fixture's status records set.
bbk_status_t CStatus(const StatusRecord& r) {
  // Fields not named here stay zero. If RecorderDay starts to fill another status field, it has to
  // be added here, since the mix and layout tests feed these records to the writer and expect the
  // legacy bytes.
  bbk_status_t out{};
  out.time = CTime(r.time);
  out.position_valid = r.gpsValid;
  out.longitude_deg = r.gps0;
  out.latitude_deg = r.gps1;
  out.speed_kmh = r.speed;
  out.course_deg = r.direction;
  out.voltage_valid = r.voltageValid;
  out.voltage_v = r.voltage;
  out.temperature_inside_valid = r.tempInValid;
  out.temperature_inside_c = r.tempIn;
  out.inputs_valid = r.inputsValid;
  // The sizes are those of the destination arrays, so the legacy arrays must be at least as large
  // and laid out alike.
  std::memcpy(out.input_names, r.inputNames, sizeof(out.input_names));
  std::memcpy(out.input_level, r.inputLevel, sizeof(out.input_level));
  std::memcpy(out.input_alarm_level, r.inputAlarmLevel, sizeof(out.input_alarm_level));
  out.alarm_bits = r.alarmBits;
  out.speed_unit = r.speedUnit;
  out.temperature_unit = r.tempUnit;
  return out;
}

bbk_transit_bus_t CTransit(const TransitBusRecord& t) {
  bbk_transit_bus_t out{};
  out.time = CTime(t.time);
  out.vehicle_speed = t.vehicleSpeed;
  out.engine_speed = t.engineSpeed;
  out.odometer = t.odoMeter;
  out.current_gear = t.transissionCurrentGear;
  out.headlight = t.headLight;
  return out;
}

bbk_personnel_t CPerson(const PinfoRecord& p) {
  bbk_personnel_t out{};
  out.time = CTime(p.time);
  CopyText(out.person_id, p.pid);
  CopyText(out.case_id, p.cid);
  out.kind = p.kind;
  out.mark = p.mk;
  out.case_pt = p.pt;
  out.case_at = p.at;
  out.case_cat = p.cat;
  out.case_ra = p.ra;
  out.case_seconds = p.esec;
  return out;
}

// The header of the fixture's files, as the C host states it.
struct CHeader {
  // The C header holds pointers such as terminal_id into info rather than copies, so info has to
  // outlive the bbk_writer_set_header call. AddDay keeps to this by using day.info.
  explicit CHeader(const HeaderInfo& info) {
    header.date = RecorderDay::kDate;
    header.terminal_id = info.terminalId;
    header.device_cmp = info.cmp;
    header.device_lce = info.lce;
    header.device_dbv = info.dbv;
    header.device_dmcu = info.dmcu;
    for (int i = 0; i < 9; ++i) header.input_names[i] = info.inputNames[i];
  }
  bbk_write_header_t header{};
};

// Opening succeeds even for a path that cannot be written, because the target is first touched in
// bbk_writer_finish. FailedFinishLeavesTheTargetAndSaysWhy depends on that when it opens its
// writers through here.
WriterPtr OpenWriter(const std::string& path, const bbk_write_options_t* options = nullptr) {
  bbk_writer_t* writer = nullptr;
  bbk_error_t error;
  EXPECT_EQ(bbk_writer_open(path.c_str(), options, &writer, &error), BBK_OK) << error.message;
  return WriterPtr(writer);
}

// An ASSERT in a helper ends only the helper. The test goes on after a refused record and then
// fails again at its comparison of the files.
void AddStatus(const std::vector<bbk_status_t>& records, bbk_writer_t* writer) {
  bbk_error_t error;
  for (const bbk_status_t& r : records) {
    ASSERT_EQ(bbk_writer_add_status(writer, &r, &error), BBK_OK);
  }
}

// Adds every record of day but the status records to writer.
void AddOtherFamilies(const RecorderDay& day, bbk_writer_t* writer) {
  // The families go in one after another. Their order among themselves and relative to the status
  // records must not affect the bytes of the finished file, so this order carries no meaning.
  bbk_error_t error;
  for (const AlarmRecord& a : day.alarms) {
    const bbk_alarm_t c = CAlarm(a);
    ASSERT_EQ(bbk_writer_add_alarm(writer, &c, &error), BBK_OK);
  }
  for (const BwcEventRecord& e : day.events) {
    const bbk_camera_event_t c = CEvent(e);
    ASSERT_EQ(bbk_writer_add_camera_event(writer, &c, &error), BBK_OK);
  }
  for (const ObdRecord& o : day.obd) {
    const bbk_obd_t c = CObd(o);
    ASSERT_EQ(bbk_writer_add_obd(writer, &c, &error), BBK_OK);
  }
  for (const CarBusRecord& r : day.car) {
    const bbk_car_bus_t c = CCar(r);
    ASSERT_EQ(bbk_writer_add_car(writer, &c, &error), BBK_OK);
  }
  for (const TransitBusRecord& r : day.transit) {
    const bbk_transit_bus_t c = CTransit(r);
    ASSERT_EQ(bbk_writer_add_transit(writer, &c, &error), BBK_OK);
  }
  for (const PinfoRecord& p : day.people) {
    const bbk_personnel_t c = CPerson(p);
    ASSERT_EQ(bbk_writer_add_personnel(writer, &c, &error), BBK_OK);
  }
}

// Adds every record of day to writer, the status records as read back
// from the legacy file at legacy_path.
void AddDay(const RecorderDay& day, const std::string& legacy_path, bbk_writer_t* writer) {
  bbk_error_t error;
  const CHeader header(day.info);
  ASSERT_EQ(bbk_writer_set_header(writer, &header.header, &error), BBK_OK) << error.message;
  // The status records come from the library's own reading of the legacy file, not from CStatus,
  // so this path also checks that what is read can be written again unchanged.
  AddStatus(ReadStatus(legacy_path), writer);
  AddOtherFamilies(day, writer);
}

// One directory and one legacy file serve the whole suite. Tests that change a file copy the
// legacy one first, because the others use it as the expected result. Scratch names share that
// directory, so a test that needs a fresh file must pick a name of its own.
class WriteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir();
    day_ = new RecorderDay(RecorderDay::Make(kPlan));
    // The legacy writer merges into a file that exists, so this must run once, in a new directory,
    // to give a plain day.
    ASSERT_TRUE(day_->WriteFull(Legacy()));
  }
  static void TearDownTestSuite() {
    delete day_;
    delete dir_;
    day_ = nullptr;
    dir_ = nullptr;
  }
  static std::string Legacy() { return dir_->File("legacy.bbk"); }
  static std::string Scratch(const std::string& name) { return dir_->File(name); }

  // The day written through the writer into path; the finish code.
  static int WriteDay(const std::string& path, const bbk_write_options_t* options,
                      bbk_error_t* error) {
    // The writer is finished before WriterPtr closes it on return, so callers can read path at
    // once. On a failed finish the same close cleans up, and the code and message are still
    // returned.
    WriterPtr writer = OpenWriter(path, options);
    AddDay(*day_, Legacy(), writer.get());
    return bbk_writer_finish(writer.get(), error);
  }

  static ScratchDir* dir_;
  static RecorderDay* day_;
};
ScratchDir* WriteTest::dir_ = nullptr;
RecorderDay* WriteTest::day_ = nullptr;

TEST_F(WriteTest, WriterEqualsTheLegacyFullWriter) {
  const std::string path = Scratch("writer.bbk");
  bbk_error_t error;
  ASSERT_EQ(WriteDay(path, nullptr, &error), BBK_OK) << error.message;
  const std::vector<uint8_t> legacy = ReadFileBytes(Legacy());
  // Byte equality covers header, directory and compressed streams together. It also means that
  // both writers must use the same compressor settings by default.
  EXPECT_EQ(ReadFileBytes(path), legacy);
  const std::vector<bbk_status_t> records = ReadStatus(path);
  EXPECT_EQ(records.size(), day_->status.size());
  EXPECT_TRUE(SameRecords(records, ReadStatus(Legacy())));

  // An existing file is replaced, not merged into.
  WriteFileBytes(path, std::vector<uint8_t>(legacy.begin(), legacy.begin() + legacy.size() / 2));
  // The target now holds the first half of a good file. If the writer took anything over from it,
  // the bytes would differ from a fresh write.
  ASSERT_EQ(WriteDay(path, nullptr, &error), BBK_OK) << error.message;
  EXPECT_EQ(ReadFileBytes(path), legacy);
}

// The writer encodes status documents as they come, settling the first one
// and the alarm parts at the end: whatever families a file holds and in
// whatever order the host adds them, the bytes are the legacy writer's.
TEST_F(WriteTest, WriterEqualsTheLegacyWriterForEveryMixAndOrder) {
  struct Mix {
    const char* name;
    // The others flag stands for five record families at once: events, obd, car, transit and
    // people.
    bool status, alarms, others;
  };
  const Mix mixes[] = {
      {"status only (alarm parts kept)", true, false, false},
      {"status and alarms", true, true, false},
      {"status and the once-only families, no alarms", true, false, true},
      {"every family", true, true, true},
      {"no status: leading documents", false, true, true},
  };
  for (const Mix& mix : mixes) {
    // A copy, since the lists are cleared per mix and day_ is shared with the other tests.
    RecorderDay day = *day_;
    if (!mix.status) day.status.clear();
    if (!mix.alarms) day.alarms.clear();
    if (!mix.others) {
      day.events.clear();
      day.obd.clear();
      day.car.clear();
      day.transit.clear();
      day.people.clear();
    }
    // The legacy writer merges into an existing file: each mix has its own.
    const std::string legacy = Scratch("mix-legacy-" + std::to_string(&mix - mixes) + ".bbk");
    // The file name carries the position of the mix in the table, 0 to 4, from the pointer
    // difference, so no mix finds a file from an earlier one.
    ASSERT_TRUE(day.WriteFull(legacy)) << mix.name;
    // The records as given, not read back: a file whose documents carry alarm
    // parts does not give back the alarm bits they were derived from.
    std::vector<bbk_status_t> status;
    // Because these records keep their alarm bits, the writer has to derive the alarm parts
    // itself, just as the legacy writer does from the same input.
    for (const StatusRecord& r : day.status) status.push_back(CStatus(r));
    if (!status.empty()) {
      // Records of year 0 are not written, also before the first one.
      bbk_status_t unwritten = status[1];
      unwritten.time.year = 0;
      // The middle insert comes before the one at the front. Both use a copied record, so the
      // growing vector cannot invalidate the source. The legacy file was written without these two
      // records, so equal bytes prove that they were skipped.
      status.insert(status.begin() + static_cast<long>(status.size() / 2), unwritten);
      status.insert(status.begin(), unwritten);
    }
    // Both orders write to the same path, so the second round also replaces the file of the first.
    for (const bool status_first : {true, false}) {
      SCOPED_TRACE(std::string(mix.name) + (status_first ? ", status first" : ", status last"));
      const std::string path = Scratch("mix-writer.bbk");
      WriterPtr writer = OpenWriter(path);
      bbk_error_t error;
      const CHeader header(day.info);
      ASSERT_EQ(bbk_writer_set_header(writer.get(), &header.header, &error), BBK_OK);
      if (status_first) AddStatus(status, writer.get());
      AddOtherFamilies(day, writer.get());
      if (!status_first) AddStatus(status, writer.get());
      ASSERT_EQ(bbk_writer_finish(writer.get(), &error), BBK_OK) << error.message;
      EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(legacy));
    }
  }
}

// The status layouts give the legacy status-only writers' files, units
// converted as those writers convert them.
TEST_F(WriteTest, StatusLayoutsEqualTheLegacyStatusWriters) {
  std::vector<StatusRecord> records = day_->status;
  // Steps of 7 and 5 give every mix of units: records 0, 35 and 70 have both set, record 7 only
  // the speed unit, record 5 only the temperature unit, and record 1 neither.
  for (size_t i = 0; i < records.size(); i += 7) records[i].speedUnit = 1;
  for (size_t i = 0; i < records.size(); i += 5) records[i].tempUnit = 1;
  const HeaderInfo& info = day_->info;
  const std::string object_legacy = Scratch("object-legacy.bbk");
  const std::string arrays_legacy = Scratch("arrays-legacy.bbk");
  ASSERT_TRUE(ConvertBBKStructToBsonFile(nullptr, RecorderDay::kDate, &records,
                                         object_legacy.c_str(), &info));
  ASSERT_TRUE(ConvertBBKStructToBsonFileEx1(&info, RecorderDay::kDate, records.data(),
                                            static_cast<int32_t>(records.size()), nullptr, 0,
                                            arrays_legacy.c_str()));
  // The table holds references to the two path strings, which live until the test ends.
  const struct {
    int32_t layout;
    const std::string& legacy;
  } layouts[] = {{BBK_LAYOUT_STATUS_ALARM_OBJECT, object_legacy},
                 {BBK_LAYOUT_STATUS_ALARM_ARRAYS, arrays_legacy}};
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.layout);
    const std::string path = Scratch("layout.bbk");
    WriterPtr writer = OpenWriter(path);
    bbk_error_t error;
    // The layout goes in straight after opening, before the header and the records. Once a record
    // has been added, the writer refuses a change, as the check further down shows.
    ASSERT_EQ(bbk_writer_set_layout(writer.get(), l.layout, &error), BBK_OK) << error.message;
    const CHeader header(info);
    ASSERT_EQ(bbk_writer_set_header(writer.get(), &header.header, &error), BBK_OK);
    for (const StatusRecord& r : records) {
      const bbk_status_t c = CStatus(r);
      ASSERT_EQ(bbk_writer_add_status(writer.get(), &c, &error), BBK_OK);
    }
    // A status layout takes no other family.
    const bbk_alarm_t alarm = CAlarm(day_->alarms.front());
    EXPECT_EQ(bbk_writer_add_alarm(writer.get(), &alarm, &error), BBK_EINVAL);
    EXPECT_STREQ(error.message, "the writer's layout holds status records only");
    // The layout is chosen before any record.
    EXPECT_EQ(bbk_writer_set_layout(writer.get(), BBK_LAYOUT_RECORDER, &error), BBK_EINVAL);
    // The refused alarm and the refused layout change must leave no trace: the writer still
    // finishes, and the file still equals the legacy one.
    ASSERT_EQ(bbk_writer_finish(writer.get(), &error), BBK_OK) << error.message;
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(l.legacy));
  }
  WriterPtr writer = OpenWriter(Scratch("unused.bbk"));
  bbk_error_t error;
  // A number that is no layout is refused with the same code as a null writer. This writer is
  // closed without finishing, so unused.bbk is not created.
  EXPECT_EQ(bbk_writer_set_layout(writer.get(), 3, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_writer_set_layout(nullptr, BBK_LAYOUT_RECORDER, &error), BBK_EINVAL);
}

TEST_F(WriteTest, CompressionLevelsKeepTheRecords) {
  const std::vector<bbk_status_t> expected = ReadStatus(Legacy());
  // In zlib's scale, 0 stores without compressing, 1 is the fastest level and 9 the smallest.
  for (const int level : {0, 1, 9}) {
    SCOPED_TRACE(level);
    const std::string path = Scratch("level" + std::to_string(level) + ".bbk");
    bbk_write_options_t options = BBK_WRITE_OPTIONS_INIT;
    options.compression_level = level;
    bbk_error_t error;
    ASSERT_EQ(WriteDay(path, &options, &error), BBK_OK) << error.message;
    // The records are compared instead of the file bytes, since each level packs the same
    // documents differently.
    EXPECT_TRUE(SameRecords(ReadStatus(path), expected));
  }
  // Shows that the option reaches the compressor at all: if it were ignored, both files would have
  // the same size and the record checks above would still pass.
  EXPECT_LT(ReadFileBytes(Scratch("level9.bbk")).size(),
            ReadFileBytes(Scratch("level0.bbk")).size());
}

TEST_F(WriteTest, RefusesBadArguments) {
  struct Case {
    const char* name;
    bbk_write_options_t options;
  };
  // Each row has one bad field and leaves the rest valid, so a refusal can be pinned on that
  // field. The levels sit just outside a range that runs up to 9, and the struct size is short by
  // one byte.
  const Case cases[] = {
      {"struct_size too small", {sizeof(bbk_write_options_t) - 1, BBK_COMPRESSION_DEFAULT, 0, {}}},
      {"level 10", {sizeof(bbk_write_options_t), 10, 0, {}}},
      {"level -2", {sizeof(bbk_write_options_t), -2, 0, {}}},
      {"unknown compressor", {sizeof(bbk_write_options_t), BBK_COMPRESSION_DEFAULT, 3, {}}},
      {"negative compressor", {sizeof(bbk_write_options_t), BBK_COMPRESSION_DEFAULT, -1, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bbk_writer_t* writer = nullptr;
    bbk_error_t error;
    EXPECT_EQ(bbk_writer_open(Scratch("x.bbk").c_str(), &c.options, &writer, &error), BBK_EINVAL);
    // The out pointer must stay null, since a caller would otherwise close or use a writer that
    // was never made.
    EXPECT_EQ(writer, nullptr);
    EXPECT_NE(error.message[0], '\0');
  }

  WriterPtr writer = OpenWriter(Scratch("x.bbk"));
  bbk_error_t error;
  bbk_write_header_t header{};
  // One byte more than the 23 that the terminal id may hold, so this tests the limit itself.
  const std::string long_id(24, 'T');
  header.terminal_id = long_id.c_str();
  EXPECT_EQ(bbk_writer_set_header(writer.get(), &header, &error), BBK_EINVAL);
  EXPECT_STREQ(error.message, "header->terminal_id holds 24 bytes, more than 23");
  EXPECT_EQ(bbk_writer_add_status(writer.get(), nullptr, &error), BBK_EINVAL);
  // With the error pointer null too, the call has to report through its return code alone.
  EXPECT_EQ(bbk_writer_add_status(nullptr, nullptr, nullptr), BBK_EINVAL);

  // The refused header and records above do not spoil the writer: it still finishes, here with
  // neither a header nor a record.
  ASSERT_EQ(bbk_writer_finish(writer.get(), &error), BBK_OK) << error.message;
  // A zeroed record has year 0, which an open writer accepts and leaves out of the file. The
  // refusal here is therefore due to the finished state and not to the record.
  const bbk_status_t record{};
  EXPECT_EQ(bbk_writer_add_status(writer.get(), &record, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_writer_finish(writer.get(), &error), BBK_EINVAL);
  EXPECT_STREQ(error.message, "the writer has finished");
}

TEST_F(WriteTest, CloseWithoutFinishWritesNothing) {
  const std::string missing = Scratch("never.bbk");
  const std::string existing = Scratch("kept.bbk");
  const std::vector<uint8_t> former = {'o', 'l', 'd'};
  WriteFileBytes(existing, former);
  // The listing is taken after kept.bbk exists and before a writer opens, so an equal listing at
  // the end rules out leftover files of any name.
  const std::vector<std::string> names = bbkconv_test::DirectoryNames(dir_->path());
  for (const std::string& path : {missing, existing}) {
    // The writer is closed without finish at the end of each round, after a full day was added to
    // it.
    WriterPtr writer = OpenWriter(path);
    AddDay(*day_, Legacy(), writer.get());
  }
  EXPECT_FALSE(FileExists(missing));
  EXPECT_EQ(ReadFileBytes(existing), former);
  EXPECT_EQ(bbkconv_test::DirectoryNames(dir_->path()), names) << "no temporary left";
}

TEST_F(WriteTest, FailedFinishLeavesTheTargetAndSaysWhy) {
  bbk_error_t error;
  // The missing directory shows up only when the writer finishes. WriteDay expects the open to
  // succeed and returns the finish code.
  const std::string no_dir = Scratch("no/such/dir/day.bbk");
  EXPECT_EQ(WriteDay(no_dir, nullptr, &error), BBK_EIO);
  EXPECT_EQ(std::string(error.message), "cannot create " + no_dir + ": No such file or directory");
  EXPECT_FALSE(FileExists(no_dir));

  // On Linux, /dev/full can be opened for writing, but each write fails with "no space left". It
  // reaches the step after creation, hence "cannot store" in place of "cannot create".
  EXPECT_EQ(WriteDay("/dev/full", nullptr, &error), BBK_EIO);
  EXPECT_EQ(std::string(error.message), "cannot store /dev/full: No space left on device");

  // A read-only file is never replaced, and nothing is created in a
  // directory that cannot be written; as root the check runs without
  // privileges so that the permissions bind.
  const std::string read_only = Scratch("read-only.bbk");
  const std::vector<uint8_t> former = {'k', 'e', 'e', 'p'};
  WriteFileBytes(read_only, former);
  ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
  const std::string locked_dir = Scratch("locked");
  ASSERT_EQ(mkdir(locked_dir.c_str(), 0555), 0);
  const std::string in_locked = locked_dir + "/day.bbk";
  // Opens the scratch directory to everyone, so that the unprivileged run can get into it and
  // could create files there. The refusal of read-only.bbk then comes from the file's own mode and
  // not from the directory.
  ASSERT_EQ(chmod(dir_->path().c_str(), 0777), 0);
  const int code = bbkconv_test::RunUnprivileged([&] {
    bbk_error_t e;
    // Checks the message as well as the code, since BBK_EIO alone would not tell a denied
    // permission from another failure.
    const auto refused = [&](const std::string& path) {
      return WriteDay(path, nullptr, &e) == BBK_EIO &&
             std::string(e.message) == "cannot create " + path + ": Permission denied";
    };
    return refused(read_only) && refused(in_locked);
  });
  // Skipping here leaves out only the permission checks; the missing directory and the full device
  // have been tested by now.
  if (code == bbkconv_test::kCannotDropPrivileges) GTEST_SKIP() << "cannot drop privileges";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFileBytes(read_only), former);
  EXPECT_FALSE(FileExists(in_locked));
}

// A stream of a file as its decoded document.
std::vector<uint8_t> StreamDocument(const std::string& path, int32_t index) {
  FilePtr file = OpenPath(path);
  uint8_t* bytes = nullptr;
  size_t size = 0;
  bbk_error_t error;
  if (!file || bbk_file_read_stream(file.get(), index, &bytes, &size, &error) != BBK_OK) {
    ADD_FAILURE() << "cannot read stream " << index << " of " << path;
    return {};
  }
  // Copied before bbk_free, because the buffer belongs to the library's allocator and must not be
  // released in another way.
  std::vector<uint8_t> document(bytes, bytes + size);
  bbk_free(bytes);
  return document;
}

int32_t StreamCount(const std::string& path) {
  FilePtr file = OpenPath(path);
  bbk_header_t header;
  bbk_error_t error;
  // The -1 for a file that cannot be read differs from every real count, so a comparison with the
  // expected number fails instead of passing by chance.
  return file && bbk_file_header(file.get(), &header, &error) == BBK_OK ? header.stream_count : -1;
}

// The null argument leaves the write options at their defaults, which the byte comparison with the
// legacy merge relies on.
int Replace(const std::string& path, int32_t kind, const char* camera_id,
            const std::vector<uint8_t>& document, bbk_error_t* error) {
  return bbk_file_replace_stream(path.c_str(), kind, camera_id, document.data(), document.size(),
                                 nullptr, error);
}

// Days that are longer and shorter than the fixture's, written by the same
// legacy writer.
constexpr RecorderDay::Plan kLongerPlan{10800, 3, 0, 60, 96, 4};
// Only the first number differs from kPlan: 3600 against 7200 gives fewer records and so a smaller
// status stream, while 10800 gives a larger one. Replacement keeps the larger stream, so these
// plans decide which side wins.
constexpr RecorderDay::Plan kShorterPlan{3600, 3, 0, 60, 96, 4};

TEST_F(WriteTest, ReplacementEqualsTheLegacyMergeIntoAFile) {
  const RecorderDay longer = RecorderDay::Make(kLongerPlan);
  const std::string longer_path = Scratch("longer.bbk");
  ASSERT_TRUE(longer.WriteFull(longer_path));
  // The legacy writer merges both of its streams into an existing file.
  const std::string expected = Scratch("merged-by-legacy.bbk");
  // The expected file starts as the same legacy bytes as the file under test. The legacy writer
  // then merges the longer day into it in one call, where the new interface needs one call per
  // stream.
  WriteFileBytes(expected, ReadFileBytes(Legacy()));
  ASSERT_TRUE(longer.WriteFull(expected));

  const std::string path = Scratch("replaced.bbk");
  WriteFileBytes(path, ReadFileBytes(Legacy()));
  bbk_error_t error;
  // Stream 0 of a full file is the status stream and stream 1 the personnel stream, which is why
  // these indexes pair with the two kinds.
  ASSERT_EQ(Replace(path, BBK_STREAM_STATUS, nullptr, StreamDocument(longer_path, 0), &error),
            BBK_OK)
      << error.message;
  EXPECT_EQ(StreamDocument(path, 1), StreamDocument(Legacy(), 1)) << "the SV stream stays";
  // An empty camera id is passed here and a null one above. Both mean "no camera" for streams that
  // are not camera streams.
  ASSERT_EQ(Replace(path, BBK_STREAM_PERSONNEL, "", StreamDocument(longer_path, 1), &error), BBK_OK)
      << error.message;
  // The files can match only now: after the first replacement the personnel stream was still the
  // old one.
  EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(expected));
  EXPECT_TRUE(SameRecords(ReadStatus(path), ReadStatus(longer_path)));
}

TEST_F(WriteTest, ReplacementKeepsALargerStreamAndAppendsACamera) {
  const RecorderDay shorter = RecorderDay::Make(kShorterPlan);
  const std::string shorter_path = Scratch("shorter.bbk");
  ASSERT_TRUE(shorter.WriteFull(shorter_path));
  const std::vector<uint8_t> document = StreamDocument(shorter_path, 0);
  const std::string path = Scratch("kept-or-appended.bbk");
  const std::vector<uint8_t> former = ReadFileBytes(Legacy());
  WriteFileBytes(path, former);
  bbk_error_t error;
  // Keeping the larger stream is not an error: the call returns BBK_OK and the file stays byte for
  // byte the same. A caller cannot tell from the code whether the stream was taken.
  ASSERT_EQ(Replace(path, BBK_STREAM_STATUS, nullptr, document, &error), BBK_OK);
  EXPECT_EQ(ReadFileBytes(path), former) << "a smaller stream changes nothing";

  // The same document that lost to the larger status stream is accepted here, because the file has
  // no stream for this camera to compare it with. The count goes from 2 to 3 and the new stream
  // takes index 2.
  ASSERT_EQ(Replace(path, BBK_STREAM_CAMERA, "CAM09", document, &error), BBK_OK) << error.message;
  ASSERT_EQ(StreamCount(path), 3);
  FilePtr file = OpenPath(path);
  bbk_stream_info_t info;
  ASSERT_EQ(bbk_file_stream_info(file.get(), 2, &info, &error), BBK_OK);
  EXPECT_EQ(info.kind, BBK_STREAM_CAMERA);
  EXPECT_STREQ(info.camera_id, "CAM09");
  EXPECT_EQ(StreamDocument(path, 2), document);
  EXPECT_TRUE(SameRecords(ReadStatus(path), ReadStatus(Legacy())));
}

TEST_F(WriteTest, ReplacementRefusesAndLeavesTheFile) {
  const std::vector<uint8_t> document = StreamDocument(Legacy(), 0);
  std::vector<uint8_t> short_word = document;
  // The first byte is the low byte of the document's little-endian size word, so the stated size
  // is now off by one from the number of bytes passed.
  short_word[0] ^= 1;
  const std::string not_bbk = Scratch("not-a-black-box-file.bbk");
  // Valid JSON with its newline and NUL, but without a directory of streams, so the file has to be
  // refused for its content and not for its syntax.
  WriteFileBytes(not_bbk, {'{', '}', '\n', 0, 1, 2});
  const std::string target = Scratch("refusing.bbk");
  struct Case {
    const char* name;
    std::string path;
    int32_t kind;
    const char* camera_id;
    const std::vector<uint8_t>* bytes;
    int code;
  };
  const Case cases[] = {
      {"unknown kind", target, 7, nullptr, &document, BBK_EINVAL},
      {"camera stream without an id", target, BBK_STREAM_CAMERA, "", &document, BBK_EINVAL},
      {"status stream with an id", target, BBK_STREAM_STATUS, "CAM1", &document, BBK_EINVAL},
      {"size word not the size", target, BBK_STREAM_STATUS, nullptr, &short_word, BBK_EINVAL},
      {"missing file", Scratch("missing.bbk"), BBK_STREAM_STATUS, nullptr, &document, BBK_EIO},
      {"not a black-box file", not_bbk, BBK_STREAM_STATUS, nullptr, &document, BBK_EFORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target is written afresh for each case, so damage done by one case cannot hide in the
    // next one's before image.
    WriteFileBytes(target, ReadFileBytes(Legacy()));
    const std::vector<uint8_t> before =
        FileExists(c.path) ? ReadFileBytes(c.path) : std::vector<uint8_t>();
    bbk_error_t error;
    EXPECT_EQ(Replace(c.path, c.kind, c.camera_id, *c.bytes, &error), c.code);
    EXPECT_NE(error.message[0], '\0');
    // The missing file has nothing to compare. For the others, the bytes must be those from before
    // the refused call.
    if (FileExists(c.path)) {
      EXPECT_EQ(ReadFileBytes(c.path), before);
    }
  }
}

// The fixture's status records in two overlapping halves, each a file of
// the legacy status writer.
class MergeFilesTest : public WriteTest {
 protected:
  // Takes records begin up to but not including end. A different terid makes a file of another
  // recorder; it has to fit, with its NUL, into the terminal id slot.
  static std::string WriteHalf(const char* name, size_t begin, size_t end,
                               const char* terid = RecorderDay::kRecorderId) {
    const std::vector<StatusRecord> half(day_->status.begin() + static_cast<long>(begin),
                                         day_->status.begin() + static_cast<long>(end));
    // A copy, because the terminal id is overwritten below and day_ is shared by the suite.
    HeaderInfo info = day_->info;
    std::strcpy(info.terminalId, terid);
    const std::string path = Scratch(name);
    EXPECT_TRUE(
        ConvertBBKStructToBsonFile(nullptr, RecorderDay::kDate, &half, path.c_str(), &info));
    return path;
  }
  static int Merge(const std::vector<std::string>& paths, const std::string& output,
                   bbk_error_t* error) {
    // These pointers reach into the strings of paths, which must therefore live until the merge
    // returns.
    std::vector<const char*> inputs;
    for (const std::string& p : paths) inputs.push_back(p.c_str());
    return bbk_merge_files(inputs.data(), inputs.size(), output.c_str(), nullptr, error);
  }
};

TEST_F(MergeFilesTest, EqualsTheLegacyMergeWritten) {
  const size_t n = day_->status.size();
  // The halves share 50 records. With n = 2400 they would be 0 to 1249 and 1200 to 2399, 2450
  // records in all, so the later check for n shows that the doubles are dropped.
  const std::vector<std::string> paths = {WriteHalf("first.bbk", 0, n / 2 + 50),
                                          WriteHalf("second.bbk", n / 2, n)};
  std::vector<StatusRecord> records;
  std::vector<PinfoRecord> people;
  std::vector<TimeRange> ranges;
  std::vector<AlarmRecord> alarms;
  std::vector<ObdRecord> obd;
  std::vector<BwcEventRecord> events;
  const std::string terid = RecorderDay::kRecorderId;
  ASSERT_EQ(MergeJsonFileExBBkStruct(&paths, &terid, &records, &people, &ranges, 0, &alarms, &obd),
            0);
  ASSERT_EQ(records.size(), n);
  const std::string expected = Scratch("legacy-merge.bbk");
  // The expected file is what the legacy full writer makes of the legacy merge's lists. The events
  // list was not filled by the merge and goes in empty.
  ASSERT_TRUE(ConvertBBKStructToBsonFile_BWC(&day_->info, RecorderDay::kDate, &records,
                                             expected.c_str(), &people, &events, &alarms, &obd,
                                             nullptr, nullptr));
  const std::string output = Scratch("merged.bbk");
  bbk_error_t error;
  ASSERT_EQ(Merge(paths, output, &error), BBK_OK) << error.message;
  EXPECT_EQ(ReadFileBytes(output), ReadFileBytes(expected));

  // The output may be an input: the inputs are read first.
  ASSERT_EQ(Merge(paths, paths[0], &error), BBK_OK) << error.message;
  // This comes last because it overwrites first.bbk, which the merge before it still needed as a
  // half day.
  EXPECT_EQ(ReadFileBytes(paths[0]), ReadFileBytes(expected));
}

TEST_F(MergeFilesTest, NamesTheInputItCannotMerge) {
  const size_t n = day_->status.size();
  const std::string base = WriteHalf("base.bbk", 0, n / 2);
  const std::string not_bbk = Scratch("merge-not-bbk.bbk");
  WriteFileBytes(not_bbk, {'x', 0});
  std::vector<StatusRecord> next_day(day_->status.begin(), day_->status.begin() + 10);
  // Only the record times move to the next day. The file is still written under the fixture's date
  // and terminal id, so the refusal has to come from the records themselves.
  for (StatusRecord& r : next_day) r.time.wDay += 1;
  const std::string other_day = Scratch("next-day.bbk");
  ASSERT_TRUE(ConvertBBKStructToBsonFile(nullptr, RecorderDay::kDate, &next_day, other_day.c_str(),
                                         &day_->info));
  struct Case {
    const char* name;
    std::string path;
    int code;
    std::string reason;
  };
  const std::string missing = Scratch("merge-missing.bbk");
  const Case cases[] = {
      {"missing", missing, BBK_EIO, "cannot open it: No such file or directory"},
      {"not a black-box file", not_bbk, BBK_EFORMAT, "not a black-box file, or a truncated one"},
      {"other terminal", WriteHalf("other.bbk", n / 2, n, "UNIT0099"), BBK_EINVAL,
       "terminal id \"UNIT0099\" is not the base file's \"UNIT0042\""},
      {"other day", other_day, BBK_EINVAL, "its first status record is not on the base file's day"},
  };
  const std::string output = Scratch("never-merged.bbk");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bbk_error_t error;
    // The base file is given twice, which is allowed, so the bad file is at index 2, counted from
    // 0. That index must appear in the message.
    EXPECT_EQ(Merge({base, base, c.path}, output, &error), c.code);
    EXPECT_EQ(std::string(error.message), "input 2 (" + c.path + "): " + c.reason);
    // A merge that fails on its last input must not have begun the output yet.
    EXPECT_FALSE(FileExists(output));
  }
  bbk_error_t error;
  EXPECT_EQ(bbk_merge_files(nullptr, 0, output.c_str(), nullptr, &error), BBK_EINVAL);
  // One null entry serves two cases: with count 0 the list is empty, and with count 1 the entry
  // itself is refused and named by its index.
  const char* none[] = {nullptr};
  EXPECT_EQ(bbk_merge_files(none, 0, output.c_str(), nullptr, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_merge_files(none, 1, output.c_str(), nullptr, &error), BBK_EINVAL);
  EXPECT_STREQ(error.message, "inputs[0] is NULL");
}

}  // namespace
