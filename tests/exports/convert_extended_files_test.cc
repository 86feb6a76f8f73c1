/*
 * Runs the three extended writers, Ex, Ex1 and Ex2, from host structures to a file on disk and
 * takes that file apart again. Small builders come in pairs, one filling a record and one giving
 * the JSON expected for it, so a change to one needs the same change in the other. The fixture
 * supplies a scratch path and checks the stream entries; the tests then compare header, stream
 * documents and log lines. They also check which host records a writer changes.
 */
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/test_util.h"
#include "tests/writing/written_file.h"

namespace {

using bbkconv_test::CanonicalFromJson;
using bbkconv_test::CanonicalJson;
using bbkconv_test::LogCapture;
using bbkconv_test::MakeTime;
using bbkconv_test::ParseJson;
using bbkconv_test::WrittenFile;

StatusRecord Sample(uint16_t second) {
  StatusRecord r;
  // Zeroing first gives the fields not set below a fixed value, so that the expected documents and
  // the byte comparisons are repeatable.
  std::memset(&r, 0, sizeof(r));
  r.time = MakeTime(2016, 3, 5, 7, 8, second);
  r.gpsValid = 1;
  r.gps0 = 114.5;
  r.gps1 = 22.25;
  r.speed = 30;
  r.direction = 90;
  return r;
}

// The common part of Sample(second)'s status document, without the closing brace.
std::string SampleCommon(uint16_t second) {
  // The zero before the number is part of the text, so second has to be a single digit.
  return R"({"gpstime": "2016-03-05 07:08:0)" + std::to_string(second) +
         R"(", "gps": [114.5, 22.25], "speed": 30, "direction": 90)";
}

// The alarm lasts 30 seconds within the given minute; AlarmDocument spells out the same two times.
AlarmRecord Alarm(uint16_t type, uint16_t minute) {
  AlarmRecord r;
  std::memset(&r, 0, sizeof(r));
  r.from = MakeTime(2016, 3, 5, 7, minute, 0);
  r.to = MakeTime(2016, 3, 5, 7, minute, 30);
  r.type = type;
  std::strcpy(r.ainfo, "a");
  return r;
}

std::string AlarmDocument(uint16_t type, uint16_t minute) {
  // Pads to two digits, so minute 3 becomes "03" as in the written times.
  const std::string m = (minute < 10 ? "0" : "") + std::to_string(minute);
  return R"({"type": )" + std::to_string(type) + R"(, "from": "2016-03-05 07:)" + m +
         R"(:00", "to": "2016-03-05 07:)" + m +
         R"(:30", "bj": 0, "ch": 0, "step": 0, "utf8": 0, "ainfo": "a"})";
}

PinfoRecord CaseRecord() {
  PinfoRecord r;
  std::memset(&r, 0, sizeof(r));
  std::strcpy(r.cid, "C1");
  r.at = 1;
  // Zero is the value that Ex and Ex1 replace and Ex2 keeps. The neighbouring ra is nonzero, so it
  // shows that the replacement leaves other values alone.
  r.cat = 0;
  r.ra = 7;
  r.esec = 30;
  r.time = MakeTime(2016, 3, 5, 9, 0, 0);
  return r;
}

// The people fields left zero appear as empty texts. The category is an int because -1 is among
// the values expected here.
std::string PinfoDocument(int cat) {
  return R"({"pinfo": [{"pid": "", "lgt": "", "lot": "", "ca": [{"t": "2016-03-05 09:00:00", )"
         R"("cid": "C1", "at": 1, "cat": )" +
         std::to_string(cat) + R"(, "ra": 7, "esec": 30}]}]})";
}

HeaderInfo Info() {
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.terminalId, "T-9");
  std::strcpy(info.cmp, "C");
  std::strcpy(info.lce, "L");
  std::strcpy(info.dbv, "B");
  std::strcpy(info.dmcu, "M");
  // This text is absent from kInfoHeader, so a writer that put it into the header would fail the
  // comparison.
  std::strcpy(info.bwcId, "not read");
  // Input names become "a" to "i"; the zeroed byte after each letter ends the text.
  for (int i = 0; i < 9; ++i) info.inputNames[i][0] = static_cast<char>('a' + i);
  return info;
}

constexpr char kInfoHeader[] =
    R"({"cmp":"C","date":"D","dbv":"B","dmcu":"M","io":["a","b","c","d","e","f","g","h","i"],)"
    R"("lce":"L","terid":"T-9","version":"1.0.2"})";

// Kept in sorted order, because getMemberNames lists the keys that way and the vectors are
// compared element by element.
const std::vector<std::string> kEntryKeys = {"assize", "bsize", "epos", "name", "spos", "ziptype"};

// True when the host's records are unchanged.
template <typename Record>
bool SameBytes(const std::vector<Record>& a, const std::vector<Record>& b) {
  // Sizes are compared first, so memcmp stays within both arrays. Empty vectors skip it because
  // their data pointer may be null.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Record)) == 0);
}

class ConvertExtendedFilesTest : public ::testing::Test {
 protected:
  // Takes the output apart and checks the kinds of its streams.
  WrittenFile Written(size_t header_area, const std::vector<int>& kinds) {
    // Uses EXPECT throughout, as a gtest ASSERT cannot be used in a function that returns a value.
    // A failure therefore does not stop the caller, which has to assert the number of streams
    // before indexing them.
    WrittenFile file;
    EXPECT_TRUE(bbkconv_test::TakeApartFile(path_, header_area, &file));
    EXPECT_EQ(file.streams.size(), kinds.size());
    // Bounded by both counts, so a missing or extra stream is reported above without reading past
    // either list.
    for (size_t i = 0; i < file.streams.size() && i < kinds.size(); ++i) {
      EXPECT_EQ(file.streams[i].entry["name"].asInt(), kinds[i]);
      EXPECT_EQ(file.streams[i].entry["ziptype"].asInt(), 5);
      EXPECT_EQ(file.streams[i].entry.getMemberNames(), kEntryKeys);
    }
    return file;
  }

  // Must be declared before path_, whose initializer calls it; members are initialized in order of
  // declaration.
  bbkconv_test::ScratchDir dir_;
  std::string path_ = dir_.File("day.bbk");
};

TEST_F(ConvertExtendedFilesTest, Ex2WithNothingWritesAnEmptyBbkStream) {
  const HeaderInfo info = Info();
  LogCapture log;
  ASSERT_TRUE(
      ConvertBBKStructToBsonFileEx2(&info, "D", nullptr, 0, nullptr, 0, path_.c_str(), 0, nullptr));
  EXPECT_EQ(log.lines(), std::vector<std::string>{LogCapture::Line("WriteJsonFile OK " + path_)});
  // The header area is 480 in the tests with one stream and 600 in the one with two.
  const WrittenFile file = Written(480, {1});
  EXPECT_EQ(file.header, ParseJson(kInfoHeader));
  ASSERT_EQ(file.streams.size(), 1u);
  EXPECT_EQ(CanonicalJson(file.streams[0].document), CanonicalFromJson(R"({"bson": []})"));
}

TEST_F(ConvertExtendedFilesTest, Ex2PlacesAlarmRecordsOnce) {
  struct Case {
    const char* name;
    std::vector<StatusRecord> records;
    uint32_t record_count;  // as passed
    std::vector<AlarmRecord> alarms;
    std::string expected;
  };
  StatusRecord alarmed = Sample(2);
  // This bit matters in two cases: with alarm records given it must add nothing, without them it
  // must yield the type 17 entry.
  alarmed.alarmBits = 1u << 1;  // "acc": type 17 when derived
  StatusRecord year_zero = Sample(1);
  year_zero.time.wYear = 0;
  const std::string a1 = AlarmDocument(1, 1), a2 = AlarmDocument(2, 2), a3 = AlarmDocument(3, 3);
  // Alarm records go to the first status document that is written. A record of year 0 is not
  // written, so they move on to the next; if no status records are passed they get a document of
  // their own, timed by the first alarm. When records exist but none is written, the alarms are
  // dropped as well.
  const Case cases[] = {
      {"no status records: one alarm-only document",
       {},
       0,
       {Alarm(1, 1), Alarm(2, 2)},
       R"({"bson": [{"gpstime": "2016-03-05 07:01:00", "alarms": [)" + a1 + ", " + a2 + "]}]}"},
      {"first status document holds all, no derived entries",
       {Sample(1), alarmed},
       2,
       {Alarm(1, 1), Alarm(2, 2), Alarm(3, 3)},
       R"({"bson": [)" + SampleCommon(1) + R"(, "alarms": [)" + a1 + ", " + a2 + ", " + a3 +
           "]}, " + SampleCommon(2) + "}]}"},
      {"a first record of year 0 passes them on",
       {year_zero, Sample(2)},
       2,
       {Alarm(1, 1)},
       R"({"bson": [)" + SampleCommon(2) + R"(, "alarms": [)" + a1 + "]}]}"},
      {"all records of year 0: not written",
       {year_zero, year_zero},
       2,
       {Alarm(1, 1)},
       R"({"bson": []})"},
      {"without alarm records each derives its own",
       {Sample(1), alarmed},
       2,
       {},
       R"({"bson": [)" + SampleCommon(1) + R"(, "alarms": []}, )" + SampleCommon(2) +
           R"(, "alarms": [{"type": 17, "from": "2016-03-05 07:08:02", "to": "2016-03-05 07:08:02"}]}]})"},
      {"a count of 2^31 or more means none",
       {Sample(1)},
       4294967295u,
       {Alarm(1, 1)},
       R"({"bson": [{"gpstime": "2016-03-05 07:01:00", "alarms": [)" + a1 + "]}]}"},
  };
  const HeaderInfo info = Info();
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The writer gets copies, and the table keeps the originals for the comparison after the call.
    const std::vector<StatusRecord> records = c.records;
    const std::vector<AlarmRecord> alarms = c.alarms;
    // The count comes from the table rather than from the vector, because one case passes
    // 4294967295 with a single record. That is -1 as a 32-bit signed value and counts as no
    // records, so the result is the alarm-only document.
    ASSERT_TRUE(ConvertBBKStructToBsonFileEx2(&info, "D", records.data(), c.record_count, nullptr,
                                              0, path_.c_str(), static_cast<int32_t>(alarms.size()),
                                              alarms.empty() ? nullptr : alarms.data()));
    const WrittenFile file = Written(480, {1});
    ASSERT_EQ(file.streams.size(), 1u);
    EXPECT_EQ(CanonicalJson(file.streams[0].document), CanonicalFromJson(c.expected));
    EXPECT_TRUE(SameBytes(records, c.records));
    EXPECT_TRUE(SameBytes(alarms, c.alarms));
  }
}

// The three writers with one status record and one people record whose case
// has cat 0: a BBK stream at 601 and the SV stream right after it.
TEST_F(ConvertExtendedFilesTest, PeopleRecordsAddAnSvStream) {
  struct Case {
    const char* name;
    int writer;  // 0: Ex, 1: Ex1, 2: Ex2
    std::string header;
    std::string status_document;
    int written_cat;
    uint8_t cat_after;
  };
  // The last two columns are one value seen twice: -1 in the document is 255 in the host's uint8_t
  // field. Ex and Ex1 write it back into the caller's record, while Ex2 leaves 0 in both places.
  const Case cases[] = {
      {"Ex fills and writes alarm objects", 0,
       R"({"cmp":"","date":"D","dbv":"","dmcu":"","io":["","","","","","","","",""],)"
       R"("lce":"","terid":"","version":"1.0.1"})",
       SampleCommon(1) + R"(, "alarm": {}})", -1, 255},
      {"Ex1 fills and writes derived alarms", 1, kInfoHeader,
       SampleCommon(1) + R"(, "alarms": []})", -1, 255},
      {"Ex2 leaves the records", 2, kInfoHeader, SampleCommon(1) + R"(, "alarms": []})", 0, 0},
  };
  const HeaderInfo info = Info();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<StatusRecord> records = {Sample(1)};
    std::vector<PinfoRecord> people = {CaseRecord()};
    // Created anew for each case, so exactly one log line is expected per write.
    LogCapture log;
    bool written = false;
    switch (c.writer) {
      case 0:
        // Ex takes vectors by pointer and gets a null first argument here, which gives the empty
        // terminal id in its expected header.
        written = ConvertBBKStructToBsonFileEx(nullptr, "D", &records, path_.c_str(), &people);
        break;
      case 1:
        written = ConvertBBKStructToBsonFileEx1(&info, "D", records.data(), 1, people.data(), 1,
                                                path_.c_str());
        break;
      case 2:
        written = ConvertBBKStructToBsonFileEx2(&info, "D", records.data(), 1, people.data(), 1,
                                                path_.c_str(), 0, nullptr);
        break;
    }
    ASSERT_TRUE(written);
    EXPECT_EQ(log.lines(), std::vector<std::string>{LogCapture::Line("WriteJsonFile OK " + path_)});
    const WrittenFile file = Written(600, {1, 2});
    EXPECT_EQ(file.header, ParseJson(c.header));
    ASSERT_EQ(file.streams.size(), 2u);
    EXPECT_EQ(CanonicalJson(file.streams[0].document),
              CanonicalFromJson(R"({"bson": [)" + c.status_document + "]}"));
    EXPECT_EQ(CanonicalJson(file.streams[1].document),
              CanonicalFromJson(PinfoDocument(c.written_cat)));
    EXPECT_EQ(people[0].cat, c.cat_after);
    EXPECT_EQ(people[0].ra, 7);
  }
}

TEST_F(ConvertExtendedFilesTest, DefaultsForNullTexts) {
  struct Case {
    const char* name;
    int writer;
    const char* date;
    const char* version;
  };
  const Case cases[] = {
      {"Ex", 0, "2014-14-04 07:07:07", "1.0.1"},
      {"Ex1", 1, "2015-07-09 08:08:08", "1.0.2"},
      {"Ex2", 2, "2015-07-09 08:08:08", "1.0.2"},
  };
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ex refuses null vectors, so it gets empty ones; Ex1 and Ex2 accept null arrays as long as
    // the count is 0.
    const std::vector<StatusRecord> records;
    std::vector<PinfoRecord> people;
    bool written = false;
    switch (c.writer) {
      case 0:
        written = ConvertBBKStructToBsonFileEx(nullptr, nullptr, &records, path_.c_str(), &people);
        break;
      case 1:
        written =
            ConvertBBKStructToBsonFileEx1(nullptr, nullptr, nullptr, 0, nullptr, 0, path_.c_str());
        break;
      case 2:
        written = ConvertBBKStructToBsonFileEx2(nullptr, nullptr, nullptr, 0, nullptr, 0,
                                                path_.c_str(), 0, nullptr);
        break;
    }
    ASSERT_TRUE(written);
    const WrittenFile file = Written(480, {1});
    // The default date and version depend on the writer; the other texts become empty, and "io"
    // still has its nine entries.
    EXPECT_EQ(file.header, ParseJson(std::string(R"({"cmp":"","date":")") + c.date +
                                     R"(","dbv":"","dmcu":"","io":["","","","","","","","",""],)"
                                     R"("lce":"","terid":"","version":")" +
                                     c.version + R"("})"));
  }
}

TEST_F(ConvertExtendedFilesTest, RejectsMissingArgumentsTouchingNothing) {
  const std::vector<StatusRecord> records = {Sample(1)};
  std::vector<PinfoRecord> people = {CaseRecord()};
  const AlarmRecord alarm = Alarm(1, 1);
  const char* path = path_.c_str();
  struct Case {
    const char* name;
    bool written;
  };
  // Has to exist before the table below, since the calls run while that table is being built and
  // not in the loop.
  LogCapture log;
  // Each entry leaves out one required argument and keeps the rest usable, so the refusal can be
  // traced to it. For Ex1 and Ex2 a null array is an error just when its count is above 0.
  const Case cases[] = {
      {"Ex null path", ConvertBBKStructToBsonFileEx("T", "D", &records, nullptr, &people)},
      {"Ex null records", ConvertBBKStructToBsonFileEx("T", "D", nullptr, path, &people)},
      {"Ex null people", ConvertBBKStructToBsonFileEx("T", "D", &records, path, nullptr)},
      {"Ex1 null path",
       ConvertBBKStructToBsonFileEx1(nullptr, "D", records.data(), 1, nullptr, 0, nullptr)},
      {"Ex1 null records with a count",
       ConvertBBKStructToBsonFileEx1(nullptr, "D", nullptr, 1, nullptr, 0, path)},
      {"Ex1 null people with a count",
       ConvertBBKStructToBsonFileEx1(nullptr, "D", records.data(), 1, nullptr, 2, path)},
      {"Ex2 null path", ConvertBBKStructToBsonFileEx2(nullptr, "D", records.data(), 1, nullptr, 0,
                                                      nullptr, 1, &alarm)},
      {"Ex2 null records with a count",
       ConvertBBKStructToBsonFileEx2(nullptr, "D", nullptr, 1, nullptr, 0, path, 1, &alarm)},
      {"Ex2 null people with a count",
       ConvertBBKStructToBsonFileEx2(nullptr, "D", records.data(), 1, nullptr, 1, path, 0,
                                     nullptr)},
      {"Ex2 null alarms with a count",
       ConvertBBKStructToBsonFileEx2(nullptr, "D", records.data(), 1, nullptr, 0, path, 1,
                                     nullptr)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.written);
  }
  // These checks cover the ten calls together: no log line, no file, and the category still 0,
  // although a successful Ex would have changed it.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(bbkconv_test::FileExists(path_));
  EXPECT_EQ(people[0].cat, 0);
}

TEST_F(ConvertExtendedFilesTest, LogsBothLinesWhenTheOutputCannotBeOpened) {
  // The directory "missing" is not created, so opening the file fails after the arguments have
  // been accepted.
  const std::string missing = dir_.File("missing/day.bbk");
  std::vector<PinfoRecord> people = {CaseRecord()};
  LogCapture log;
  EXPECT_FALSE(
      ConvertBBKStructToBsonFileEx1(nullptr, "D", nullptr, 0, people.data(), 1, missing.c_str()));
  // One failure gives two lines that differ in a single character: a space after "failed" in the
  // first, an exclamation mark in the second. Both the texts and their order are fixed here.
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{LogCapture::Line("Open file failed " + missing),
                                      LogCapture::Line("Open file failed!" + missing)}));
  EXPECT_EQ(people[0].cat, 0);  // nothing was encoded
}

}  // namespace
