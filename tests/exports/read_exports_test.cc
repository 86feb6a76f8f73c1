/*
 * Writes status records, reads them back by path, from a file image or from a bare BSON stream,
 * and compares the results. The fixture saves the same three records with and without header
 * texts, which gives the two file versions that the tests contrast. Other tests build streams in
 * memory for special inputs: a false size, repeated times, a missing array, very deep nesting.
 * Reads append to the caller's vectors, so the expected sizes count what was there before, and the
 * log lines are checked as part of the result.
 */
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reading/decoding_state.h"
#include "tests/bson_bytes.h"
#include "tests/reading/reading_test_util.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::LogCapture;

// Speed and temperature are given in units that the file does not keep, so a record read back is
// not byte-equal to this one; ExpectRoundTrip holds the converted values.
StatusRecord Sample(uint16_t minute, uint16_t second) {
  StatusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = bbkconv_test::MakeTime(2016, 3, 5, 8, minute, second);
  r.gpsValid = 1;
  // Gives the fixture's three records different values (115.5, 116.5 and 114.5), so records
  // returned in the wrong order are noticed.
  r.gps0 = 114.5 + second;
  r.gps1 = 22.25;
  r.speed = 100;
  r.speedUnit = 1;  // miles: stored as 160 km/h
  r.direction = 90;
  r.gsensorValid = 1;
  r.gx = 0.25f;
  r.tempInValid = 1;
  r.tempUnit = 1;
  r.tempIn = 212.0f;  // Fahrenheit: stored as 100 C
  r.voltageValid = 1;
  r.voltage = 12.5f;
  r.cspeedValid = 1;
  r.cspeed = 33;
  // Both bits must come back, but only bit 1, the "acc" alarm, adds an AlarmRecord; the other
  // alarm of each record comes from input 2.
  r.alarmBits = (1u << 1) | (1u << 4);
  r.inputsValid = 1;
  for (int i = 0; i < 9; ++i) {
    std::snprintf(r.inputNames[i], 16, "input-%d", i + 1);
    // An input is in alarm when its level equals this one. Levels left at 0 do not match 2, so
    // input 2, raised to 2 below, is the single one in alarm.
    r.inputAlarmLevel[i] = 2;
  }
  r.inputLevel[1] = 2;  // input 2 in alarm
  return r;
}

HeaderInfo Info() {
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.terminalId, "TERMINAL-0001");
  std::strcpy(info.cmp, "company");
  std::strcpy(info.lce, "licence");
  // 38 characters, longer than the 30 that the read from a file image keeps, so that the cut can
  // be seen.
  std::strcpy(info.dbv, "database-version-0123456789-0123456789");
  std::strcpy(info.dmcu, "mcu");
  for (int i = 0; i < 9; ++i) std::snprintf(info.inputNames[i], 16, "io-name-%d", i + 1);
  return info;
}

class ReadExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    records_ = {Sample(0, 1), Sample(0, 2), Sample(30, 0)};
    info_ = Info();
    // The last argument decides the format: with a HeaderInfo the file gets a stream directory,
    // with null it gets none. The extended read depends on that difference.
    ASSERT_TRUE(ConvertBBKStructToBsonFile("T0", "D", &records_, v102_.c_str(), &info_));
    ASSERT_TRUE(ConvertBBKStructToBsonFile("T0", "D", &records_, v100_.c_str(), nullptr));
  }
  void TearDown() override {
    EXPECT_TRUE(bbkconv::TimeInFilter(-12345)) << "the filter is left empty";
  }

  bbkconv_test::ScratchDir dir_;
  std::string v102_ = dir_.File("v102.bbk");
  std::string v100_ = dir_.File("v100.bbk");
  std::vector<StatusRecord> records_;
  HeaderInfo info_;
};

// Fields that the file converts are compared with fixed results, the others with what was written.
// Input levels come back one lower: the 2 written for input 2 and for the alarm levels reads as 1,
// while a level of 0 stays 0. The loop compares the first eight of the nine inputs.
void ExpectRoundTrip(const StatusRecord& written, const StatusRecord& read) {
  EXPECT_EQ(std::memcmp(&read.time, &written.time, 12), 0) << "date and time of day";
  EXPECT_EQ(+read.gps0, +written.gps0);
  EXPECT_EQ(+read.gps1, +written.gps1);
  EXPECT_EQ(read.speed, 160);
  EXPECT_EQ(read.speedUnit, 0);
  EXPECT_EQ(read.direction, written.direction);
  EXPECT_EQ(read.gx, written.gx);
  EXPECT_EQ(read.tempIn, 100.0f);
  EXPECT_EQ(read.tempUnit, 0);
  EXPECT_EQ(read.voltage, written.voltage);
  EXPECT_EQ(read.cspeed, written.cspeed);
  EXPECT_EQ(read.alarmBits, written.alarmBits);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(read.inputLevel[i], i == 1 ? 1 : 0);
    EXPECT_EQ(read.inputAlarmLevel[i], 1);
    EXPECT_STREQ(read.inputNames[i], written.inputNames[i]);
  }
}

TEST_F(ReadExportsTest, FileRoundTripInBothVersions) {
  for (const std::string* path : {&v100_, &v102_}) {
    SCOPED_TRACE(*path);
    std::vector<StatusRecord> status;
    std::vector<AlarmRecord> alarms(3);  // the host's earlier records stay
    int32_t progress = -1;
    HeaderInfo info;
    // A nonzero fill, so the comparison with a zeroed HeaderInfo below proves that the call
    // cleared the whole struct.
    std::memset(&info, 0x55, sizeof(info));
    LogCapture log;
    ASSERT_TRUE(ConvertJsonFileToBBkStruct(*path, &status, &progress, nullptr, &info, &alarms,
                                           nullptr, nullptr, nullptr));
    ASSERT_EQ(status.size(), 3u);
    for (size_t i = 0; i < status.size(); ++i) ExpectRoundTrip(records_[i], status[i]);
    EXPECT_EQ(progress, 100);
    ASSERT_EQ(alarms.size(), 3u + 3u * 2u) << "acc and input 2 for each record";
    // Indexes 0 to 2 are the host's own entries; 3 and 4 are the two alarms of the first record.
    EXPECT_EQ(alarms[3].type, 17);
    EXPECT_EQ(alarms[4].type, 6);
    EXPECT_EQ(log.lines().front(), LogCapture::Line("Begin convert Bson-> bbk! g_timelist size:0"));
    // The logged count is the size of the whole vector, the host's entries included: 3 + 3 * 2 =
    // 9.
    EXPECT_EQ(log.lines().back(), LogCapture::Line("ConvertBsonToBBkStruct alarm count size=9"));
    // The stream carries no texts: the echo leaves the HeaderInfo zeroed.
    const HeaderInfo zero{};
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);
  }
}

// In contrast to the read by path, which leaves the HeaderInfo zeroed, the read from an image
// fills it with the texts of the file header.
TEST_F(ReadExportsTest, FileImageUsesTheHeaderTextsWithItsCuts) {
  const std::vector<uint8_t> image = bbkconv_test::ReadFileBytes(v102_);
  std::vector<StatusRecord> status;
  HeaderInfo info;
  // The fill marks what the call leaves alone: a 'z' that is still there afterwards was not
  // written.
  std::memset(&info, 'z', sizeof(info));
  ASSERT_TRUE(ConvertJsonFileBuffToBBkStruct(image.data(), static_cast<int32_t>(image.size()),
                                             &status, nullptr, nullptr, &info, nullptr, nullptr,
                                             nullptr, nullptr));
  EXPECT_EQ(status.size(), 3u);
  EXPECT_STREQ(info.terminalId, "TERMINAL-0001");
  // 30 characters remain: "database-version-0123456789-01".
  EXPECT_STREQ(info.dbv, std::string(info_.dbv, 30).c_str());
  // "io-name-1" is cut to two characters with the NUL at index 2, so index 3 is the first byte
  // left untouched.
  EXPECT_STREQ(info.inputNames[0], "io");
  EXPECT_EQ(info.inputNames[0][3], 'z') << "bytes after the NUL keep what the host left";
  EXPECT_EQ(info.bwcId[0], 'z');
}

TEST_F(ReadExportsTest, ExtendedReadFillsEmptySlotsAndNeedsADirectory) {
  std::vector<StatusRecord> status;
  std::vector<PinfoRecord> people;
  std::vector<AlarmRecord> alarms;
  HeaderInfo info;
  ASSERT_TRUE(ConvertJsonFileToBBkStructEx(v102_.c_str(), &status, nullptr, &people, nullptr,
                                           nullptr, &info, &alarms, nullptr, nullptr, nullptr));
  EXPECT_EQ(status.size(), 3u);
  EXPECT_TRUE(people.empty());
  EXPECT_STREQ(info.cmp, "company");
  // The extended read returns input names whole, where the read from an image cuts them to two
  // characters.
  EXPECT_STREQ(info.inputNames[8], "io-name-9");

  LogCapture log;
  // Emptied because reads append; otherwise the three records from above would hide whether the
  // failed read added some.
  status.clear();
  // This file has no directory to search, so the lookup of stream 1 with an empty camera id finds
  // nothing. Here that is a failure, whereas the camera read by path returns true for an unknown
  // id.
  EXPECT_FALSE(ConvertJsonFileToBBkStructEx(v100_.c_str(), &status, nullptr, &people, nullptr,
                                            nullptr, &info, &alarms, nullptr, nullptr, nullptr));
  EXPECT_TRUE(status.empty());
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             LogCapture::Line("ConvertJsonFileToBBkStructEx() " + v100_),
                             LogCapture::Line("no matched stream: stream name = 1, bwcid = "),
                             LogCapture::Line("ReadJsonData failed !")}));
}

TEST_F(ReadExportsTest, HostRangesFilterTheRecords) {
  // HHMMSS values with both ends included. The first range keeps 08:00:01 and drops 08:00:02; the
  // second, whose ends are equal, covers the single second 08:30:00.
  const std::vector<TimeRange> ranges = {{80000, 80001}, {83000, 83000}};
  std::vector<StatusRecord> status;
  std::vector<PinfoRecord> people;
  ASSERT_TRUE(ConvertJsonFileToBBkStructEx(v102_.c_str(), &status, nullptr, &people, nullptr,
                                           &ranges, nullptr, nullptr, nullptr, nullptr, nullptr));
  ASSERT_EQ(status.size(), 2u);
  EXPECT_EQ(status[0].time.wSecond, 1);
  EXPECT_EQ(status[1].time.wMinute, 30);
}

TEST_F(ReadExportsTest, StopFlagAlreadySetReadsNothing) {
  std::vector<StatusRecord> status;
  // A stop request is not an error: the call still returns true, so the return value does not tell
  // a caller whether the read was cut short.
  const uint8_t stop = 1;
  EXPECT_TRUE(ConvertJsonFileToBBkStruct(v102_, &status, nullptr, &stop, nullptr, nullptr, nullptr,
                                         nullptr, nullptr));
  EXPECT_TRUE(status.empty());
}

TEST_F(ReadExportsTest, OpenFailureLogsPathAndError) {
  const std::string missing = dir_.File("missing.bbk");
  std::vector<StatusRecord> status;
  LogCapture log;
  EXPECT_FALSE(ConvertJsonFileToBBkStruct(missing, &status, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr));
  // Two levels report the failure: the first line names the path, the second adds the error code,
  // where 2 means that no such file exists.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             LogCapture::Line("Open file failed " + missing),
                             LogCapture::Line("Open failed failed!" + missing + " err = 2")}));
}

// Hours of records, several MiB of the host's memory: the records are the
// same whether the vector starts empty, holds an earlier record (the room
// for the new ones then begins after it) or has room kept from before.
TEST_F(ReadExportsTest, LongReadGivesTheSameRecordsInEveryKindOfVector) {
  constexpr int kRecords = 12000;
  std::vector<StatusRecord> written;
  for (int i = 0; i < kRecords; ++i) {
    written.push_back(Sample(0, 0));
    // One record per second from 08:00:00. The last, i = 11999, gets hour 8 + 3, minute 199 % 60 =
    // 19 and second 59, so 11:19:59, and the day never rolls over.
    written.back().time =
        bbkconv_test::MakeTime(2016, 3, 5, static_cast<uint16_t>(8 + i / 3600),
                               static_cast<uint16_t>(i / 60 % 60), static_cast<uint16_t>(i % 60));
  }
  const std::string path = dir_.File("long.bbk");
  ASSERT_TRUE(ConvertBBKStructToBsonFile("T0", "D", &written, path.c_str(), &info_));
  const auto read = [&](std::vector<StatusRecord>* status) {
    return ConvertJsonFileToBBkStruct(path, status, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
  };
  std::vector<StatusRecord> fresh;
  ASSERT_TRUE(read(&fresh));
  ASSERT_EQ(fresh.size(), static_cast<size_t>(kRecords));
  ExpectRoundTrip(written.back(), fresh.back());

  std::vector<StatusRecord> after_one(1, Sample(59, 59));
  std::vector<StatusRecord> kept(kRecords + 1, Sample(59, 59));
  // clear() drops the records but keeps the capacity, so the read finds room for all 12000 without
  // growing the vector, in memory that held other records before.
  kept.clear();
  for (std::vector<StatusRecord>* status : {&after_one, &kept}) {
    // Taken before the read: 1 for after_one, 0 for kept. The new records start at this index.
    const size_t earlier = status->size();
    ASSERT_TRUE(read(status));
    ASSERT_EQ(status->size(), earlier + kRecords);
    // Compares whole records as bytes, so a field left unset by the reader would show as a
    // difference between fresh and reused memory.
    EXPECT_EQ(std::memcmp(status->data() + earlier, fresh.data(), kRecords * sizeof(StatusRecord)),
              0);
  }
  const StatusRecord first = Sample(59, 59);
  EXPECT_EQ(std::memcmp(&after_one[0], &first, sizeof(first)), 0) << "the earlier record stays";
}

// A stream whose document declares more bytes than the gzip member holds is
// refused before any of it is read.
TEST_F(ReadExportsTest, DeclaredSizeBeyondTheDecodedBytesIsRejected) {
  std::vector<uint8_t> document =
      bbkconv_test::BsonFromJson(R"({"bson": [{"gpstime": "2016-03-05 08:00:00"}]})");
  const uint32_t declared = static_cast<uint32_t>(document.size()) + 64;
  // A BSON document begins with its own length as a little-endian int32. Only that number is
  // raised; the sizes in the file header below stay true, so the mismatch appears only once the
  // member is decoded.
  std::memcpy(document.data(), &declared, 4);
  const std::vector<uint8_t> member = bbkconv_test::Gzip(document);
  // The header gives the stored size as "assize" and the decoded size as "bsize"; ziptype 5 says
  // that the stream is a gzip member.
  const std::string header = "{\"assize\":" + std::to_string(member.size()) +
                             ",\"bsize\":" + std::to_string(document.size()) +
                             ",\"version\":\"1.0.0\",\"ziptype\":5}\n";
  std::vector<uint8_t> image(header.begin(), header.end());
  // A NUL ends the header text, and the member follows directly, with no padded header area.
  image.push_back(0);
  image.insert(image.end(), member.begin(), member.end());
  std::vector<StatusRecord> status;
  LogCapture log;
  EXPECT_FALSE(ConvertJsonFileBuffToBBkStruct(image.data(), static_cast<int32_t>(image.size()),
                                              &status, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr));
  EXPECT_EQ(log.lines().back(), LogCapture::Line("Read bson failed!"));
}

TEST(ReadStatusBuffer, LongBufferTurnsOnTheRepeatGuard) {
  // The first two records share a time. With the repeat guard on, the second is dropped, leaving 2
  // of 3.
  const std::vector<uint8_t> stream = bbkconv_test::BsonFromJson(
      R"({"bson": [{"gpstime": "2016-03-05 08:00:01", "alarm": {}},
                   {"gpstime": "2016-03-05 08:00:01", "alarm": {}},
                   {"gpstime": "2016-03-05 08:00:02", "alarm": {}}],
          "terid": "T-42", "io": ["a", "b", "c"]})");
  std::vector<StatusRecord> status;
  HeaderInfo info;
  std::memset(&info, 0x55, sizeof(info));
  LogCapture log;
  // 10485760 is 10 MiB, the smallest length that turns the guard on. It is far more than the
  // stream really has; the reader finds the end through the length inside the document.
  ASSERT_TRUE(ConvertJsonBuffToBBkStruct(stream.data(), 10485760, &status, nullptr, nullptr, &info,
                                         nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(status.size(), 2u);
  EXPECT_EQ(log.lines()[0], LogCapture::Line("Too long size bson buffer !10485760  HEX=a00000"));
  EXPECT_STREQ(info.terminalId, "T-42");
  EXPECT_STREQ(info.inputNames[2], "c");
  // Slots without a name in "io" are emptied and do not keep the 0x55 fill.
  EXPECT_STREQ(info.inputNames[3], "");

  status.clear();
  // One byte below the limit. The guard from the call before must not carry over, or the repeated
  // time would be dropped here too.
  ASSERT_TRUE(ConvertJsonBuffToBBkStruct(stream.data(), 10485759, &status, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(status.size(), 3u) << "a shorter buffer turns the guard off";
}

// A document without "bson" is treated as one with no records, not as an error. The final log line
// is still written and counts the two alarms that the caller already had.
TEST(ReadStatusBuffer, MissingArrayReadsAsNoRecords) {
  const std::vector<uint8_t> stream = bbkconv_test::BsonFromJson(R"({"other": 1})");
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms(2);
  LogCapture log;
  EXPECT_TRUE(ConvertJsonBuffToBBkStruct(stream.data(), static_cast<int32_t>(stream.size()),
                                         &status, nullptr, nullptr, nullptr, &alarms, nullptr,
                                         nullptr, nullptr));
  EXPECT_TRUE(status.empty());
  EXPECT_EQ(log.lines().back(), LogCapture::Line("ConvertBsonToBBkStruct alarm count size=2"));
}

// The decoders read fixed paths and never recurse into what a field holds:
// fields nested a hundred thousand deep cost them no stack and hide none of
// the record.
TEST(ReadStatusBuffer, DeepNestingInAFieldLeavesTheRecordWhole) {
  using bbkconv_test::ArrayElem;
  using bbkconv_test::Doc;
  using bbkconv_test::DocElem;
  using bbkconv_test::Int32Elem;
  using bbkconv_test::NestedDoc;
  // The nested fields stand where a decoder must get past them: "un1" comes before "acc" in the
  // alarm, and "deep" shares the record with the fields that are read. The second nesting uses
  // type 0x04, the BSON array, so documents and arrays are both covered.
  const std::vector<uint8_t> stream = Doc({ArrayElem(
      "bson",
      Doc({DocElem(
          "0",
          Doc({bbkconv_test::StringElem("gpstime", "2016-03-05 08:00:01"), Int32Elem("speed", 36),
               ArrayElem("gps", Doc({bbkconv_test::DoubleElem("0", 114.5),
                                     bbkconv_test::DoubleElem("1", 22.25)})),
               DocElem("alarm", Doc({DocElem("un1", NestedDoc(100000)), Int32Elem("acc", 1)})),
               ArrayElem("deep", NestedDoc(100000, 0x04))}))}))});
  const int32_t length = static_cast<int32_t>(stream.size());
  LogCapture log;
  std::vector<StatusRecord> status;
  ASSERT_TRUE(ConvertJsonBuffToBBkStruct(stream.data(), length, &status, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr));
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].time.wSecond, 1);
  EXPECT_EQ(status[0].speed, 36);
  EXPECT_EQ(+status[0].gps1, 22.25);
  // "acc" sets bit 1 although the deep field comes first, and "un1", which holds a document
  // instead of a number, sets no bit.
  EXPECT_EQ(status[0].alarmBits, 1u << 1);
  EXPECT_STREQ(status[0].inputNames[0], "");

  std::vector<CompactStatusRecord> compact;
  std::vector<BwcEventRecord> events;
  std::vector<AlarmRecord> alarms;
  // The same stream goes through the camera reader as well, since it decodes into a different
  // record type.
  ASSERT_TRUE(ConvertJsonBuffToBwcStruct(stream.data(), length, &compact, &events, &alarms, nullptr,
                                         nullptr, nullptr));
  ASSERT_EQ(compact.size(), 1u);
  EXPECT_EQ(+compact[0].speed, 36);  // a copy: the compact layout is packed
}

}  // namespace
