/*
 * Runs ConvertBBKStructToBsonFile_BWC, ConvertBBKStructToBsonFile_Ex and
 * ConvertBWCStructToBsonFile end to end and checks their result, their log lines and the bytes
 * left on disk. The free helpers build input records next to the JSON they must turn into; the
 * fixture holds the output path, and its Written splits a finished file into a header and decoded
 * streams for comparison. A converter merges into a file that already exists, so the file at path_
 * is state shared by successive calls. Tests that compare writers therefore remove it between
 * calls, while the merge tests depend on the exact order of theirs.
 */
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/test_util.h"
#include "tests/writing/record_samples.h"
#include "tests/writing/written_file.h"

namespace {

using bbkconv_test::Alarm;
using bbkconv_test::AlarmDoc;
using bbkconv_test::CanonicalFromJson;
using bbkconv_test::CanonicalJson;
using bbkconv_test::CompactSample;
using bbkconv_test::LogCapture;
using bbkconv_test::MakeTime;
using bbkconv_test::ParseJson;
using bbkconv_test::ReadFileBytes;
using bbkconv_test::WrittenFile;

// The time is the same for every event, so race is what tells two of them apart in the output.
// EventDoc spells the same time as text, and the two must change together.
BwcEventRecord Event(uint8_t race) {
  return bbkconv_test::EventAt(MakeTime(2016, 3, 5, 7, 8, 9), race);
}
std::string EventDoc(int race) { return bbkconv_test::EventDocAt("2016-03-05 07:08:09", race); }

// With no valid flag set, the record contributes nothing but its time: Sample(2) becomes
// {"gpstime": "2016-03-05 07:08:02"}. A test that wants another field written sets its flag along
// with the value.
StatusRecord Sample(uint16_t second) {
  StatusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = MakeTime(2016, 3, 5, 7, 8, second);
  return r;
}

// Must agree with kPinfoDoc field by field. cat and esec are not set here and appear there as the
// zeros left by memset.
PinfoRecord CaseRecord() {
  PinfoRecord r;
  std::memset(&r, 0, sizeof(r));
  std::strcpy(r.cid, "C1");
  r.at = 1;
  r.ra = 7;
  r.time = MakeTime(2016, 3, 5, 9, 0, 0);
  return r;
}

// The whole SV document for a lone CaseRecord. A case without any login record still gets a pinfo
// element, with pid, lgt and lot empty and the case inside its "ca" array.
constexpr char kPinfoDoc[] =
    R"({"pinfo": [{"pid": "", "lgt": "", "lot": "", "ca": [{"t": "2016-03-05 09:00:00", )"
    R"("cid": "C1", "at": 1, "cat": 0, "ra": 7, "esec": 0}]}]})";

// Header input whose values Header repeats as JSON. The zeroed struct leaves lce, dbv and dmcu as
// empty strings and terminates the names set below. bwc_id is copied without a length check, so it
// has to fit bwcId.
HeaderInfo Info(const char* bwc_id) {
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.terminalId, "T-9");
  std::strcpy(info.cmp, "C");
  // One letter goes into each zeroed slot, which makes the nine one-letter strings "a" to "i" that
  // Header lists under "io".
  for (int i = 0; i < 9; ++i) info.inputNames[i][0] = static_cast<char>('a' + i);
  std::strcpy(info.bwcId, bwc_id);
  return info;
}

// Expected header for a file made from Info, without its stream entries. Callers compare it
// parsed, so member order and spacing do not matter, but an extra or absent member does.
std::string Header(const char* version, const char* date, const char* bwc) {
  std::string header = R"({"cmp":"C","date":")" + std::string(date) +
                       R"(","dbv":"","dmcu":"","io":["a","b","c","d","e","f","g","h","i"],)"
                       R"("lce":"","terid":"T-9","version":")" +
                       version + "\"";
  // A null bwc leaves the member out altogether, as in a 1.0.2 header, while "" demands a member
  // that is present and empty, as in a 1.1.0 header.
  if (bwc != nullptr) header += R"(,"bwc":")" + std::string(bwc) + "\"";
  return header + "}";
}

// What a test expects of one stream entry in the header. The order in the list passed to Written
// is the order the streams must have in the file.
struct Stream {
  // Compared with the entry's "name", which is a number: 1 for the main stream, 2 for the SV
  // stream and 3 for a camera stream.
  int kind;
  const char* bwc;
};

class ConvertFullFilesTest : public ::testing::Test {
 protected:
  // Takes path_ apart and checks the entry of each stream, leaving header and documents to the
  // caller. It uses EXPECT because the ASSERT macros cannot be used in a function that returns a
  // value. A mismatch therefore does not stop the test, and callers assert the stream count
  // themselves before they index. header_area is 480 or 600, and the first stream starts one byte
  // after it, at 481 or 601.
  WrittenFile Written(size_t header_area, const std::vector<Stream>& streams) {
    WrittenFile file;
    EXPECT_TRUE(bbkconv_test::TakeApartFile(path_, header_area, &file));
    EXPECT_EQ(file.streams.size(), streams.size());
    // Bounded by both sizes, so that a wrong number of streams is reported as a failure and does
    // not lead to reading past the shorter list.
    for (size_t i = 0; i < file.streams.size() && i < streams.size(); ++i) {
      SCOPED_TRACE(i);
      const Json::Value& entry = file.streams[i].entry;
      EXPECT_EQ(entry["name"].asInt(), streams[i].kind);
      EXPECT_EQ(entry["ziptype"].asInt(), 5);
      // Comparing whole Json values also checks the type: an entry without "bwc" yields a null
      // value, which is not equal to the empty string.
      EXPECT_EQ(entry["bwc"], Json::Value(streams[i].bwc));
    }
    return file;
  }

  // The complete log of a call that succeeds without any merge, as a vector so that it compares
  // directly with lines(). Tests that expect further lines take element 0 and put it last.
  std::vector<std::string> OkLine() const {
    return {LogCapture::Line("WriteJsonFile OK " + path_)};
  }

  // Has to be declared before path_, whose initializer calls it; members are initialized in the
  // order of their declaration.
  bbkconv_test::ScratchDir dir_;
  std::string path_ = dir_.File("day.bbk");
  // The converters refuse null for their required vectors, so these empty ones stand for "nothing
  // to write".
  const std::vector<StatusRecord> no_records_;
  const std::vector<PinfoRecord> no_people_;
  const std::vector<BwcEventRecord> no_events_;
  const std::vector<ObdRecord> no_obd_;
};

TEST_F(ConvertFullFilesTest, NothingGivesAVersion110FileWithAnEmptyBbkStream) {
  // The id given here must not reach the file: this writer leaves "bwc" empty in both the header
  // and the stream entry, as the checks below show.
  const HeaderInfo info = Info("not read");
  LogCapture log;
  ASSERT_TRUE(ConvertBBKStructToBsonFile_BWC(&info, "D", &no_records_, path_.c_str(), &no_people_,
                                             &no_events_, nullptr, &no_obd_, nullptr, nullptr));
  EXPECT_EQ(log.lines(), OkLine());
  const WrittenFile file = Written(480, {{1, ""}});
  EXPECT_EQ(file.header, ParseJson(Header("1.1.0", "D", "")));
  ASSERT_EQ(file.streams.size(), 1u);
  EXPECT_EQ(CanonicalJson(file.streams[0].document), CanonicalFromJson(R"({"bson": []})"));
}

// On a new path the main stream is written alone and the SV stream is then
// appended, which moves the main stream to offset 601.
TEST_F(ConvertFullFilesTest, PeopleRecordsAreAppendedAsAnSvStream) {
  const HeaderInfo info = Info("");
  const std::vector<PinfoRecord> people = {CaseRecord()};
  for (int writer = 0; writer < 2; ++writer) {
    SCOPED_TRACE(writer == 0 ? "_BWC" : "_Ex");
    // Without this the second writer would merge into the first one's file, and neither the log
    // nor the layout would be that of a new path.
    std::remove(path_.c_str());
    LogCapture log;
    const bool written =
        writer == 0
            ? ConvertBBKStructToBsonFile_BWC(&info, "D", &no_records_, path_.c_str(), &people,
                                             &no_events_, nullptr, &no_obd_, nullptr, nullptr)
            : ConvertBBKStructToBsonFile_Ex(&info, "D", &no_records_, path_.c_str(), &people,
                                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(written);
    // Looking the SV stream up in the file just finished finds none, twice.
    const std::string no_match = LogCapture::Line("no matched stream: stream name = 2, bwcid = ");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{no_match, no_match, OkLine()[0]}));
    const WrittenFile file = Written(600, {{1, ""}, {2, ""}});
    // With the SV stream appended, the header reads 1.0.2 and has no "bwc" member, whereas the
    // same writer gives 1.1.0 with an empty "bwc" when there are no people.
    EXPECT_EQ(file.header, ParseJson(Header("1.0.2", "D", nullptr)));
    ASSERT_EQ(file.streams.size(), 2u);
    EXPECT_EQ(file.streams[0].entry["spos"].asInt(), 601);
    EXPECT_EQ(CanonicalJson(file.streams[0].document), CanonicalFromJson(R"({"bson": []})"));
    EXPECT_EQ(CanonicalJson(file.streams[1].document), CanonicalFromJson(kPinfoDoc));
    // The caller's record must come out of the call unchanged.
    EXPECT_EQ(people[0].cat, 0);
  }
}

TEST_F(ConvertFullFilesTest, EachWriterPlacesItsFamiliesInTheMainStream) {
  // One valid cspeed is enough to tell the writers apart: from the same 100 with cspeedType 1,
  // _BWC writes 160 and _Ex writes 100.
  StatusRecord first = Sample(1);
  first.cspeedValid = 1;
  first.cspeed = 100;
  first.cspeedType = 1;
  // Two records are needed to show where the other families go: their arrays are attached to the
  // first document, and the second stays as plain as if none had been given.
  const std::vector<StatusRecord> records = {first, Sample(2)};
  const std::vector<CompactStatusRecord> compact = {CompactSample(1, 12.5f),
                                                    CompactSample(2, 12.5f)};
  const std::vector<AlarmRecord> alarms = {Alarm(1)};
  const std::vector<BwcEventRecord> events = {Event(1), Event(2)};
  ObdRecord obd_record;
  std::memset(&obd_record, 0, sizeof(obd_record));
  obd_record.time = MakeTime(2016, 3, 5, 7, 0, 0);
  const std::vector<ObdRecord> obd = {obd_record};
  CarBusRecord car_record{};
  car_record.time = MakeTime(2016, 3, 5, 7, 0, 1);
  const std::vector<CarBusRecord> car = {car_record};
  // Passed together with a car record in order to lose: the expected documents contain "hkcan" and
  // no "can". Its contents therefore never show up here.
  TransitBusRecord transit_record;
  std::memset(&transit_record, 0, sizeof(transit_record));
  const std::vector<TransitBusRecord> transit = {transit_record};

  const std::string alarms_array = R"("alarms": [)" + AlarmDoc(1) + "]";
  // Both events land in a single array, in the order they were passed.
  const std::string events_array = R"("bwcevent": [)" + EventDoc(1) + ", " + EventDoc(2) + "]";
  const std::string obd_array =
      R"("obd": [{"time": "2016-03-05 07:00:00", "Engline_rpm": 0, "Speed": 0,)"
      R"( "Vehicles_travel": 0, "Gross_vehicle_range": 0, "Fuel_charge": 0, "Fuel_consumption": 0,)"
      R"( "Average_Fuel_consumption": 0, "Total_burnoff": 0, "Intake_pressure": 0, "Oil_pressure": 0,)"
      R"( "Actual_comm_rail_pressure": 0, "Comm_rail_pressure_target_v": 0,)"
      R"( "Main_spray_duration": 0, "Spray_duration_1": 0, "Intake_temperature": 0.0,)"
      R"( "Coolant_temperature": 0.0, "Hand_break_stat": 0, "Normal_break_stat": 0,)"
      R"( "Normal_accelerator": 0}])";
  const std::string hkcan_array =
      R"("hkcan": [{"time": "2016-03-05 07:00:01", "gearPosition": 0, "speed": 0, "footBrake": 0,)"
      R"( "accelerator": 0, "mileage": 0, "rpm": 0, "fuelConsumption": 0, "brakePedal": 0,)"
      R"( "coolantTemp": 0}])";
  struct Case {
    const char* name;
    int writer;  // 0: _BWC, 1: _Ex, 2: BWCStruct
    std::string expected;
  };
  // Each expected document lists the families the writer takes, in the order it must place them.
  // _Ex has no parameter for events or obd records, and the BWCStruct writer none for obd, transit
  // or car records, so those arrays are absent there.
  const Case cases[] = {
      {"_BWC converts cspeed; alarms, bwcevent, obd, hkcan (car wins over transit)", 0,
       R"({"bson": [{"gpstime": "2016-03-05 07:08:01", "cspeed": 160, )" + alarms_array + ", " +
           events_array + ", " + obd_array + ", " + hkcan_array +
           R"(}, {"gpstime": "2016-03-05 07:08:02"}]})"},
      {"_Ex: cspeed as it stands, alarms and hkcan", 1,
       R"({"bson": [{"gpstime": "2016-03-05 07:08:01", "cspeed": 100, )" + alarms_array + ", " +
           hkcan_array + R"(}, {"gpstime": "2016-03-05 07:08:02"}]})"},
      {"BWCStruct: compact documents, alarms and bwcevent", 2,
       R"({"bson": [{"gpstime": "2016-03-05 07:08:01", "voltage": 12.5, )" + alarms_array + ", " +
           events_array + R"(}, {"gpstime": "2016-03-05 07:08:02", "voltage": 12.5}]})"},
  };
  const HeaderInfo info = Info("");
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each writer must start from no file; otherwise it would merge into the previous case's
    // output and the 480-byte area expected below would no longer hold.
    std::remove(path_.c_str());
    bool written = false;
    switch (c.writer) {
      case 0:
        written = ConvertBBKStructToBsonFile_BWC(&info, "D", &records, path_.c_str(), &no_people_,
                                                 &events, &alarms, &obd, &transit, &car);
        break;
      case 1:
        written = ConvertBBKStructToBsonFile_Ex(&info, "D", &records, path_.c_str(), &no_people_,
                                                &alarms, &transit, &car);
        break;
      case 2:
        written = ConvertBWCStructToBsonFile(&info, "D", &compact, path_.c_str(), &events, &alarms);
        break;
    }
    // Ends the whole test, not just this case, since the file that the following checks open would
    // not exist.
    ASSERT_TRUE(written);
    const WrittenFile file = Written(480, {{1, ""}});
    ASSERT_EQ(file.streams.size(), 1u);
    EXPECT_EQ(CanonicalJson(file.streams[0].document), CanonicalFromJson(c.expected));
  }
}

TEST_F(ConvertFullFilesTest, TransitRecordsAloneGiveCan) {
  const HeaderInfo info = Info("");
  TransitBusRecord transit_record;
  std::memset(&transit_record, 0, sizeof(transit_record));
  transit_record.engineLoad = 12.5;
  const std::vector<TransitBusRecord> transit = {transit_record};
  // Empty but not null: a car vector without records must not displace the transit records, so
  // "can" is written in place of "hkcan".
  const std::vector<CarBusRecord> no_car;
  const std::vector<StatusRecord> records = {Sample(1)};
  LogCapture log;
  ASSERT_TRUE(ConvertBBKStructToBsonFile_Ex(&info, "D", &records, path_.c_str(), &no_people_,
                                            nullptr, &transit, &no_car));
  const WrittenFile file = Written(480, {{1, ""}});
  ASSERT_EQ(file.streams.size(), 1u);
  const std::string document = CanonicalJson(file.streams[0].document);
  // Searching the canonical text pins the order of the members as well as their values. "alarms"
  // is present as an empty array although null was passed, and the zeroed time prints with a
  // one-digit year, as "0-00-00 00:00:00".
  EXPECT_NE(document.find(R"("alarms" : [  ], "can" : [ { "time" : "0-00-00 00:00:00")"),
            std::string::npos)
      << document;
  // The neighbours are part of the pattern, so a value written under the wrong name is caught:
  // 12.5 has to stand at engineLoad, between batteryVoltage and acceleratorPedal.
  EXPECT_NE(
      document.find(
          R"("batteryVoltage" : { "$numberDouble" : "0.0" }, "engineLoad" : { "$numberDouble" : "12.5" }, "acceleratorPedal")"),
      std::string::npos)
      << document;
}

TEST_F(ConvertFullFilesTest, DefaultDatesAndCameraId) {
  struct Case {
    const char* name;
    int writer;
    const char* bwc_id;
    std::string header;
    Stream stream;
  };
  // A null date selects a fixed default, which differs between the two BBK writers and the camera
  // writer. The id "X" has to vanish from the BBK outputs, whereas the camera writer puts "CAM-1"
  // in the header and the stream entry and changes the kind from 1 to 3.
  const Case cases[] = {
      {"_BWC", 0, "X", Header("1.1.0", "2015-07-09 08:08:08", ""), {1, ""}},
      {"_Ex", 1, "X", Header("1.1.0", "2015-07-09 08:08:08", ""), {1, ""}},
      {"BWCStruct with an id: kind 3",
       2,
       "CAM-1",
       Header("1.1.0", "2017-08-21 08:08:08", "CAM-1"),
       {3, "CAM-1"}},
      {"BWCStruct without an id: kind 1",
       2,
       "",
       Header("1.1.0", "2017-08-21 08:08:08", ""),
       {1, ""}},
  };
  const std::vector<CompactStatusRecord> no_compact;
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(path_.c_str());
    // Built anew for each case because the id is part of the case.
    const HeaderInfo info = Info(c.bwc_id);
    bool written = false;
    switch (c.writer) {
      case 0:
        written =
            ConvertBBKStructToBsonFile_BWC(&info, nullptr, &no_records_, path_.c_str(), &no_people_,
                                           &no_events_, nullptr, &no_obd_, nullptr, nullptr);
        break;
      case 1:
        written = ConvertBBKStructToBsonFile_Ex(&info, nullptr, &no_records_, path_.c_str(),
                                                &no_people_, nullptr, nullptr, nullptr);
        break;
      case 2:
        written = ConvertBWCStructToBsonFile(&info, nullptr, &no_compact, path_.c_str(),
                                             &no_events_, nullptr);
        break;
    }
    ASSERT_TRUE(written);
    const WrittenFile file = Written(480, {c.stream});
    EXPECT_EQ(file.header, ParseJson(c.header));
  }
}

// Every call has exactly one required argument null and the rest usable, so a refusal can be put
// down to that argument. The optional vectors are null throughout, which other tests show to be
// accepted.
TEST_F(ConvertFullFilesTest, RejectsMissingArgumentsTouchingNothing) {
  const HeaderInfo info = Info("");
  const std::vector<CompactStatusRecord> compact;
  const char* path = path_.c_str();
  struct Case {
    const char* name;
    bool written;
  };
  // Has to exist before the table below: the converters run while the table is being initialized,
  // not in the loop, which merely reads the stored results.
  LogCapture log;
  const Case cases[] = {
      {"_BWC null path",
       ConvertBBKStructToBsonFile_BWC(&info, "D", &no_records_, nullptr, &no_people_, &no_events_,
                                      nullptr, &no_obd_, nullptr, nullptr)},
      {"_BWC null info",
       ConvertBBKStructToBsonFile_BWC(nullptr, "D", &no_records_, path, &no_people_, &no_events_,
                                      nullptr, &no_obd_, nullptr, nullptr)},
      {"_BWC null records",
       ConvertBBKStructToBsonFile_BWC(&info, "D", nullptr, path, &no_people_, &no_events_, nullptr,
                                      &no_obd_, nullptr, nullptr)},
      {"_BWC null people",
       ConvertBBKStructToBsonFile_BWC(&info, "D", &no_records_, path, nullptr, &no_events_, nullptr,
                                      &no_obd_, nullptr, nullptr)},
      {"_BWC null events",
       ConvertBBKStructToBsonFile_BWC(&info, "D", &no_records_, path, &no_people_, nullptr, nullptr,
                                      &no_obd_, nullptr, nullptr)},
      {"_BWC null obd",
       ConvertBBKStructToBsonFile_BWC(&info, "D", &no_records_, path, &no_people_, &no_events_,
                                      nullptr, nullptr, nullptr, nullptr)},
      {"_Ex null path", ConvertBBKStructToBsonFile_Ex(&info, "D", &no_records_, nullptr,
                                                      &no_people_, nullptr, nullptr, nullptr)},
      {"_Ex null info", ConvertBBKStructToBsonFile_Ex(nullptr, "D", &no_records_, path, &no_people_,
                                                      nullptr, nullptr, nullptr)},
      {"_Ex null records", ConvertBBKStructToBsonFile_Ex(&info, "D", nullptr, path, &no_people_,
                                                         nullptr, nullptr, nullptr)},
      {"_Ex null people", ConvertBBKStructToBsonFile_Ex(&info, "D", &no_records_, path, nullptr,
                                                        nullptr, nullptr, nullptr)},
      {"BWCStruct null path",
       ConvertBWCStructToBsonFile(&info, "D", &compact, nullptr, &no_events_, nullptr)},
      {"BWCStruct null info",
       ConvertBWCStructToBsonFile(nullptr, "D", &compact, path, &no_events_, nullptr)},
      {"BWCStruct null records",
       ConvertBWCStructToBsonFile(&info, "D", nullptr, path, &no_events_, nullptr)},
      {"BWCStruct null events",
       ConvertBWCStructToBsonFile(&info, "D", &compact, path, nullptr, nullptr)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.written);
  }
  // Checked once for all the calls together: a refusal is silent, and path_ must not have been
  // created by any of them.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(bbkconv_test::FileExists(path_));
}

TEST_F(ConvertFullFilesTest, LogsBothLinesWhenANewOutputCannotBeOpened) {
  const HeaderInfo info = Info("");
  // The subdirectory does not exist, so opening a file inside it for writing fails.
  const std::string missing = dir_.File("missing/day.bbk");
  LogCapture log;
  EXPECT_FALSE(ConvertBBKStructToBsonFile_Ex(&info, "D", &no_records_, missing.c_str(), &no_people_,
                                             nullptr, nullptr, nullptr));
  // The two lines differ in their punctuation, a space in the first and an exclamation mark in the
  // second, and must come in this order.
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{LogCapture::Line("Open file failed " + missing),
                                      LogCapture::Line("Open file failed!" + missing)}));
}

// A second identical call finds a stream of the same kind and decoded size.
TEST_F(ConvertFullFilesTest, SameCallAgainLeavesTheFileAsItWas) {
  const HeaderInfo info = Info("");
  const std::vector<StatusRecord> records = {Sample(1)};
  const std::vector<PinfoRecord> people = {CaseRecord()};
  LogCapture log;
  ASSERT_TRUE(ConvertBBKStructToBsonFile_BWC(&info, "D", &records, path_.c_str(), &people,
                                             &no_events_, nullptr, &no_obd_, nullptr, nullptr));
  const std::vector<uint8_t> first = ReadFileBytes(path_);
  log.Clear();
  // The different date shows that nothing is rewritten: the comparison of bytes below would fail
  // if the new date reached the header.
  ASSERT_TRUE(ConvertBBKStructToBsonFile_BWC(&info, "other date", &records, path_.c_str(), &people,
                                             &no_events_, nullptr, &no_obd_, nullptr, nullptr));
  // One "no need cover" for the main stream and one for the SV stream. Keeping both still counts
  // as success, so the call returns true and logs its OK line.
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{LogCapture::Line("no need cover"),
                                      LogCapture::Line("no need cover"), OkLine()[0]}));
  EXPECT_EQ(ReadFileBytes(path_), first);
}

// The camera writer on an existing file: a new camera id appends a kind-3
// stream, a known one is replaced only by a larger document.
TEST_F(ConvertFullFilesTest, CameraStreamsAreAppendedOrReplacedByTheirId) {
  const std::vector<CompactStatusRecord> one = {CompactSample(1, 12.5f)};
  const std::vector<CompactStatusRecord> two = {CompactSample(1, 12.5f), CompactSample(2, 13.5f)};
  // The voltage is stored as a double, which takes eight bytes whatever its value, so 99.5 makes
  // the document no larger than 12.5 does.
  const std::vector<CompactStatusRecord> other = {CompactSample(1, 99.5f)};  // same size as one
  const HeaderInfo cam1 = Info("CAM-1");
  const HeaderInfo cam2 = Info("CAM-2");
  const std::string two_doc = R"({"bson": [{"gpstime": "2016-03-05 07:08:01", "voltage": 12.5}, )"
                              R"({"gpstime": "2016-03-05 07:08:02", "voltage": 13.5}]})";
  LogCapture log;
  ASSERT_TRUE(ConvertBWCStructToBsonFile(&cam1, "D", &one, path_.c_str(), &no_events_, nullptr));
  log.Clear();
  ASSERT_TRUE(ConvertBWCStructToBsonFile(&cam2, "D2", &two, path_.c_str(), &no_events_, nullptr));
  const std::string no_match =
      LogCapture::Line("no matched stream: stream name = 3, bwcid = CAM-2");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{no_match, no_match, OkLine()[0]}));
  // The second stream moves the layout from the 480-byte area of a file with a single stream to
  // the 600-byte one. CAM-1 keeps its place in front.
  WrittenFile file = Written(600, {{3, "CAM-1"}, {3, "CAM-2"}});
  ASSERT_EQ(file.streams.size(), 2u);
  EXPECT_EQ(file.header["date"].asString(), "D");  // the file keeps its own date
  EXPECT_EQ(CanonicalJson(file.streams[1].document), CanonicalFromJson(two_doc));

  // Not larger: kept, byte for byte.
  const std::vector<uint8_t> before = ReadFileBytes(path_);
  log.Clear();
  // The new voltage 99.5 is dropped here, because the decision to replace rests on the size of the
  // document and not on its content.
  ASSERT_TRUE(ConvertBWCStructToBsonFile(&cam1, "D", &other, path_.c_str(), &no_events_, nullptr));
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{LogCapture::Line("no need cover"), OkLine()[0]}));
  EXPECT_EQ(ReadFileBytes(path_), before);

  // Larger: replaces the stream of CAM-1 in place.
  ASSERT_TRUE(ConvertBWCStructToBsonFile(&cam1, "D", &two, path_.c_str(), &no_events_, nullptr));
  // Still two entries in the same order, so the replacement neither appended a third stream nor
  // moved CAM-1 behind CAM-2.
  file = Written(600, {{3, "CAM-1"}, {3, "CAM-2"}});
  ASSERT_EQ(file.streams.size(), 2u);
  EXPECT_EQ(CanonicalJson(file.streams[0].document), CanonicalFromJson(two_doc));
  EXPECT_EQ(CanonicalJson(file.streams[1].document), CanonicalFromJson(two_doc));
}

// A camera stream with an empty id is kind 1 in a new file, but is merged
// into an existing one as kind 3 with an empty "bwc".
TEST_F(ConvertFullFilesTest, EmptyCameraIdOnAnExistingFileIsKind3) {
  const HeaderInfo info = Info("");
  const std::vector<CompactStatusRecord> records = {CompactSample(1, 12.5f)};
  LogCapture log;
  ASSERT_TRUE(
      ConvertBWCStructToBsonFile(&info, "D", &records, path_.c_str(), &no_events_, nullptr));
  // The same call again does not end in "no need cover": the merge looks for kind 3, the stream
  // already there is kind 1, and so a second stream is added.
  ASSERT_TRUE(
      ConvertBWCStructToBsonFile(&info, "D", &records, path_.c_str(), &no_events_, nullptr));
  const WrittenFile file = Written(600, {{1, ""}, {3, ""}});
  ASSERT_EQ(file.streams.size(), 2u);
  // The raw decoded bytes are compared, as both streams come from the same records and differ in
  // their kind alone.
  EXPECT_EQ(file.streams[0].document, file.streams[1].document);
}

TEST_F(ConvertFullFilesTest, NullOptionalVectorsAreEmptyOnes) {
  const HeaderInfo info = Info("");
  const std::vector<StatusRecord> records = {Sample(1)};
  const std::vector<AlarmRecord> no_alarms;
  const std::vector<TransitBusRecord> no_transit;
  const std::vector<CarBusRecord> no_car;
  LogCapture log;
  ASSERT_TRUE(ConvertBBKStructToBsonFile_BWC(&info, "D", &records, path_.c_str(), &no_people_,
                                             &no_events_, nullptr, &no_obd_, nullptr, nullptr));
  const std::vector<uint8_t> with_nulls = ReadFileBytes(path_);
  // Needed for the comparison to mean anything: with the first file still there, the second call
  // would find a stream of equal size and leave it alone, and the bytes would match whatever the
  // empty vectors did.
  std::remove(path_.c_str());
  ASSERT_TRUE(ConvertBBKStructToBsonFile_BWC(&info, "D", &records, path_.c_str(), &no_people_,
                                             &no_events_, &no_alarms, &no_obd_, &no_transit,
                                             &no_car));
  EXPECT_EQ(ReadFileBytes(path_), with_nulls);
  const WrittenFile file = Written(480, {{1, ""}});
  ASSERT_EQ(file.streams.size(), 1u);
  // Of the empty families only "alarms" leaves a trace, as an empty array; there is no "bwcevent",
  // "obd", "can" or "hkcan" member.
  EXPECT_EQ(CanonicalJson(file.streams[0].document),
            CanonicalFromJson(R"({"bson": [{"gpstime": "2016-03-05 07:08:01", "alarms": []}]})"));
}

// A failed store is reported after the store's own line, and the existing
// file keeps its bytes.
TEST_F(ConvertFullFilesTest, AFailedMergeLogsAndLeavesTheFile) {
  const std::vector<StatusRecord> records = {Sample(1)};
  LogCapture log;
  // Without header info this converter writes a 1.0.0 file, whose header describes its one stream
  // directly and has no directory that the next call could add an entry to.
  ASSERT_TRUE(ConvertBBKStructToBsonFile("T", "D", &records, path_.c_str(), nullptr));  // 1.0.0
  const std::vector<uint8_t> before = ReadFileBytes(path_);
  const HeaderInfo info = Info("");
  log.Clear();
  EXPECT_FALSE(ConvertBBKStructToBsonFile_Ex(&info, "D", &records, path_.c_str(), &no_people_,
                                             nullptr, nullptr, nullptr));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             LogCapture::Line("No stream directory to merge into! " + path_),
                             LogCapture::Line("WriteJsonFile failed! " + path_)}));
  EXPECT_EQ(ReadFileBytes(path_), before);
}

// Encode, decode through the read export, encode again: the same documents.
TEST_F(ConvertFullFilesTest, ReadBackRecordsWriteTheSameStreams) {
  // The round trip is judged by comparing documents, not structs, so values that a document does
  // not carry cannot make it fail. Fields set here are those that reading has to restore for the
  // second encoding to match the first.
  StatusRecord first = Sample(1);
  first.gpsValid = 1;
  first.gps0 = 114.5;
  first.gps1 = 22.25;
  first.speed = 40;
  first.canValid = 1;
  first.canSpeed = 33;
  first.cspeedType = 1;  // what reading "can_speed" sets
  const std::vector<StatusRecord> records = {first, Sample(2)};
  // 65535 is the largest 16-bit value and the rpm below the largest unsigned 32-bit one, so
  // passing either through a signed integer of the same width on the way would change the
  // document.
  std::vector<AlarmRecord> alarms = {Alarm(65535), Alarm(2)};
  std::strcpy(alarms[1].ainfo, "text");
  alarms[1].bj = 200;
  CarBusRecord car_record{};
  car_record.time = MakeTime(2016, 3, 5, 7, 0, 1);
  car_record.rpm = 4294967295u;
  const std::vector<CarBusRecord> car = {car_record};
  PinfoRecord login;
  std::memset(&login, 0, sizeof(login));
  login.kind = 1;
  login.pt = -1;
  login.at = -1;
  std::strcpy(login.pid, "P1");
  login.time = MakeTime(2016, 3, 5, 8, 0, 0);
  PinfoRecord logout = login;
  logout.kind = 2;
  logout.time.wHour = 17;
  // A case between a login and a logout of the same pid, so the reader has to give back records
  // that group into the same SV document.
  const std::vector<PinfoRecord> people = {login, CaseRecord(), logout};
  const HeaderInfo info = Info("");
  LogCapture log;
  ASSERT_TRUE(ConvertBBKStructToBsonFile_Ex(&info, "D", &records, path_.c_str(), &people, &alarms,
                                            nullptr, &car));
  const WrittenFile written = Written(600, {{1, ""}, {2, ""}});

  std::vector<StatusRecord> read_records;
  std::vector<PinfoRecord> read_people;
  std::vector<AlarmRecord> read_alarms;
  std::vector<ObdRecord> read_obd;
  std::vector<TransitBusRecord> read_transit;
  std::vector<CarBusRecord> read_car;
  HeaderInfo read_info;
  std::memset(&read_info, 0, sizeof(read_info));
  // The outputs passed as null are not asked for. read_info is filled but not used afterwards: the
  // second write takes the original info, which leaves the streams as the thing under test.
  ASSERT_TRUE(ConvertJsonFileToBBkStructEx(path_.c_str(), &read_records, nullptr, &read_people,
                                           nullptr, nullptr, &read_info, &read_alarms, &read_obd,
                                           &read_transit, &read_car));
  // A second path, because writing to path_ again would merge into the first file and could keep
  // its streams instead of encoding the records that were read.
  const std::string again = dir_.File("again.bbk");
  ASSERT_TRUE(ConvertBBKStructToBsonFile_Ex(&info, "D", &read_records, again.c_str(), &read_people,
                                            &read_alarms, &read_transit, &read_car));
  WrittenFile rewritten;
  ASSERT_TRUE(bbkconv_test::TakeApartFile(again, 600, &rewritten));
  ASSERT_EQ(rewritten.streams.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(CanonicalJson(rewritten.streams[i].document),
              CanonicalJson(written.streams[i].document));
  }
}

// A main stream larger than any reader accepts fails the call before any
// store: an existing file keeps its bytes.
TEST_F(ConvertFullFilesTest, AnOversizedStreamLeavesTheExistingFile) {
  const HeaderInfo info = Info("");
  const std::vector<StatusRecord> records = {Sample(1)};
  LogCapture log;
  ASSERT_TRUE(ConvertBBKStructToBsonFile_Ex(&info, "D", &records, path_.c_str(), &no_people_,
                                            nullptr, nullptr, nullptr));
  const std::vector<uint8_t> before = ReadFileBytes(path_);
  CarBusRecord car_record{};
  car_record.time = MakeTime(2016, 3, 5, 7, 0, 1);
  // 950000 records of about 190 bytes come to roughly 180 million bytes of document, which is over
  // the accepted size.
  const std::vector<CarBusRecord> car(950000, car_record);  // about 190 bytes of document each
  log.Clear();
  EXPECT_FALSE(ConvertBBKStructToBsonFile_Ex(&info, "D", &records, path_.c_str(), &no_people_,
                                             nullptr, nullptr, &car));
  // Exactly one line: unlike a failed merge, this failure is not followed by "WriteJsonFile
  // failed!". The assertion also guards the index used next.
  ASSERT_EQ(log.lines().size(), 1u);
  // rfind with position 0 can match at the very start only, so this tests for a prefix and leaves
  // the rest of the line open.
  EXPECT_EQ(log.lines()[0].rfind("\nbson - Stream document too large! ", 0), 0u) << log.lines()[0];
  EXPECT_EQ(ReadFileBytes(path_), before);
}

}  // namespace
