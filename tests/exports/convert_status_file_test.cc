/*
 * Checks ConvertBBKStructToBsonFile, which writes status records as a single compressed stream
 * behind a JSON header. Sample and SampleDocument give a record and the document expected for it,
 * and TakeApart cuts the finished file into header, gap and stream and unpacks the stream on its
 * own. Passing a HeaderInfo or null decides the layout: null gives a 1.0.0 header directly
 * followed by the stream, and a HeaderInfo gives 1.0.2 with a padded header area. Headers are
 * largely compared as exact text, so member order and the closing newline count too.
 */
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace {

using bbkconv_test::CanonicalFromJson;
using bbkconv_test::CanonicalJson;
using bbkconv_test::LogCapture;

// The "io" value when no HeaderInfo is given, spelled without spaces because it is compared as
// text.
constexpr char kNineEmptyInputs[] = "[\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"]";

// Has to match SampleDocument: gpsValid goes with the "gps" pair, speed and direction are copied
// as numbers, and the zeroed remainder yields just an empty "alarm" object.
StatusRecord Sample(uint16_t second) {
  StatusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = bbkconv_test::MakeTime(2016, 3, 5, 7, 8, second);
  r.gpsValid = 1;
  r.gps0 = 114.5;
  r.gps1 = 22.25;
  r.speed = 30;
  r.direction = 90;
  return r;
}

// second must be a single digit, since a "0" is already in front of it: 4 gives "07:08:04", but 12
// would give "07:08:012".
std::string SampleDocument(uint16_t second) {
  return std::string(R"({"gpstime": "2016-03-05 07:08:0)") + std::to_string(second) +
         R"(", "gps": [114.5, 22.25], "speed": 30, "direction": 90, "alarm": {}})";
}

// A written file taken apart: header text, what lies between it and the
// stream, and the stream decoded independently.
struct WrittenFile {
  std::string header;
  std::vector<uint8_t> gap;  // padding and separator
  std::vector<uint8_t> stream;
  std::vector<uint8_t> document;
};

// The header ends at the first NUL. stream_start is the zero-based offset of the stream; 0 means
// that it follows that NUL directly, at header size + 1. All bytes from there to the end are taken
// as the stream, so this suits files with one stream.
WrittenFile TakeApart(const std::string& path, size_t stream_start) {
  const std::vector<uint8_t> bytes = bbkconv_test::ReadFileBytes(path);
  WrittenFile file;
  const auto nul = std::find(bytes.begin(), bytes.end(), 0);
  file.header.assign(bytes.begin(), nul);
  const size_t start = stream_start != 0 ? stream_start : file.header.size() + 1;
  // A file too short to reach the stream, or one without a NUL, comes back with its header alone,
  // and the caller's comparisons then fail without any read past the end.
  if (start > bytes.size()) return file;
  file.gap.assign(bytes.begin() + static_cast<long>(file.header.size()),
                  bytes.begin() + static_cast<long>(start));
  file.stream.assign(bytes.begin() + static_cast<long>(start), bytes.end());
  file.document = bbkconv_test::Gunzip(file.stream.data(), file.stream.size());
  return file;
}

class ConvertStatusFileTest : public ::testing::Test {
 protected:
  bbkconv_test::ScratchDir dir_;
  std::string path_ = dir_.File("day.bbk");
};

TEST_F(ConvertStatusFileTest, WithoutHeaderInfoWritesVersion100) {
  std::vector<StatusRecord> records = {Sample(1), Sample(2), Sample(3)};
  // A year of 0 marks a record to be skipped, so the document goes straight from second 1 to
  // second 3.
  records[1].time.wYear = 0;  // left out
  LogCapture log;
  ASSERT_TRUE(
      ConvertBBKStructToBsonFile("T-01", "2016-03-05 00:00:00", &records, path_.c_str(), nullptr));
  EXPECT_EQ(log.lines(), std::vector<std::string>{LogCapture::Line("WriteJsonFile OK " + path_)});

  const WrittenFile file = TakeApart(path_, 0);
  EXPECT_EQ(CanonicalJson(file.document), CanonicalFromJson(R"({"bson": [)" + SampleDocument(1) +
                                                            ", " + SampleDocument(3) + "]}"));
  // A single NUL and no padding: in this layout the stream follows wherever the header text
  // happens to end.
  EXPECT_EQ(file.gap, std::vector<uint8_t>{0});
  // "assize" must be the compressed size and "bsize" the size after unpacking, both measured on
  // the file itself.
  EXPECT_EQ(file.header,
            "{\"assize\":" + std::to_string(file.stream.size()) +
                ",\"bsize\":" + std::to_string(file.document.size()) +
                ",\"cmp\":\"\",\"date\":\"2016-03-05 00:00:00\",\"dbv\":\"\",\"dmcu\":\"\","
                "\"exsize\":0,\"io\":" +
                kNineEmptyInputs +
                ",\"lce\":\"\",\"terid\":\"T-01\",\"version\":\"1.0.0\",\"ziptype\":5}\n");
}

TEST_F(ConvertStatusFileTest, WithHeaderInfoWritesVersion102) {
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.terminalId, "\xB2\xE2\xCA\xD4-7");  // GBK bytes pass through
  std::strcpy(info.cmp, "C");
  std::strcpy(info.lce, "L");
  std::strcpy(info.dbv, "B");
  std::strcpy(info.dmcu, "M");
  std::strcpy(info.bwcId, "ignored");
  for (int i = 0; i < 9; ++i) info.inputNames[i][0] = static_cast<char>('a' + i);
  const std::vector<StatusRecord> records = {Sample(4)};
  // The terminal id argument has to give way to the one in info, and the null date turns into the
  // fixed text expected below. bwcId appears nowhere in the header.
  ASSERT_TRUE(ConvertBBKStructToBsonFile("ignored", nullptr, &records, path_.c_str(), &info));

  const WrittenFile file = TakeApart(path_, 481);
  EXPECT_EQ(CanonicalJson(file.document),
            CanonicalFromJson(R"({"bson": [)" + SampleDocument(4) + "]}"));
  // Zeros fill everything between header and stream, so a header of 300 bytes would be followed by
  // 181 of them.
  EXPECT_EQ(file.gap, std::vector<uint8_t>(481 - file.header.size(), 0));
  // "spos" is the offset of the first byte of the stream and "epos" the one just past its last: a
  // stream of 200 bytes would give 481 and 681.
  EXPECT_EQ(file.header,
            "{\"cmp\":\"C\",\"date\":\"2014-14-04 "
            "07:07:07\",\"dbv\":\"B\",\"dmcu\":\"M\",\"flow\":[{\"assize\":" +
                std::to_string(file.stream.size()) +
                ",\"bsize\":" + std::to_string(file.document.size()) +
                ",\"epos\":" + std::to_string(481 + file.stream.size()) +
                ",\"name\":1,\"spos\":481,\"ziptype\":5}],"
                "\"io\":[\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\"],\"lce\":\"L\","
                "\"terid\":\"\xB2\xE2\xCA\xD4-7\",\"version\":\"1.0.2\"}\n");
}

TEST_F(ConvertStatusFileTest, FullSlotsStopAtTheirEndAndGrowTheHeaderArea) {
  HeaderInfo info;
  // With no terminator in any slot, reading has to stop at the slot's size and must not run on
  // into the next field. The long values also push the header beyond 480 bytes, so the stream
  // moves from 481 to 601.
  std::memset(&info, 'x', sizeof(info));  // no NUL anywhere
  const std::vector<StatusRecord> records = {Sample(1)};
  ASSERT_TRUE(ConvertBBKStructToBsonFile(nullptr, nullptr, &records, path_.c_str(), &info));
  const WrittenFile file = TakeApart(path_, 601);
  // The quotes on both sides fix the length: 24 characters for terid, and likewise 40 for dbv and
  // 16 for lce below.
  EXPECT_NE(file.header.find("\"terid\":\"" + std::string(24, 'x') + "\""), std::string::npos);
  EXPECT_NE(file.header.find("\"dbv\":\"" + std::string(40, 'x') + "\""), std::string::npos);
  EXPECT_NE(file.header.find("\"lce\":\"" + std::string(16, 'x') + "\","), std::string::npos);
  EXPECT_NE(file.header.find("\"spos\":601,"), std::string::npos);
  EXPECT_GT(file.header.size(), 480u);
  EXPECT_EQ(file.gap, std::vector<uint8_t>(601 - file.header.size(), 0));
  EXPECT_EQ(CanonicalJson(file.document),
            CanonicalFromJson(R"({"bson": [)" + SampleDocument(1) + "]}"));
}

TEST_F(ConvertStatusFileTest, NoWrittenRecordsGiveAnEmptyArray) {
  const std::vector<StatusRecord> empty;
  ASSERT_TRUE(ConvertBBKStructToBsonFile(nullptr, "D", &empty, path_.c_str(), nullptr));
  const std::vector<uint8_t> empty_file = bbkconv_test::ReadFileBytes(path_);
  EXPECT_EQ(CanonicalJson(TakeApart(path_, 0).document), CanonicalFromJson(R"({"bson": []})"));
  // The null terminal id is written as an empty string.
  EXPECT_NE(std::string(empty_file.begin(), empty_file.end()).find("\"terid\":\"\""),
            std::string::npos);

  std::vector<StatusRecord> all_year_zero = {Sample(1), Sample(2)};
  for (StatusRecord& r : all_year_zero) r.time.wYear = 0;
  ASSERT_TRUE(ConvertBBKStructToBsonFile(nullptr, "D", &all_year_zero, path_.c_str(), nullptr));
  // Records that are all skipped must give the same bytes as no records at all.
  EXPECT_EQ(bbkconv_test::ReadFileBytes(path_), empty_file);
}

// Path and records are required. The null header info is not the cause of these refusals, as other
// tests succeed with it.
TEST_F(ConvertStatusFileTest, RejectsMissingArguments) {
  const std::vector<StatusRecord> records = {Sample(1)};
  LogCapture log;
  EXPECT_FALSE(ConvertBBKStructToBsonFile("T", "D", &records, nullptr, nullptr));
  EXPECT_FALSE(ConvertBBKStructToBsonFile("T", "D", nullptr, path_.c_str(), nullptr));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(bbkconv_test::FileExists(path_));
}

TEST_F(ConvertStatusFileTest, LogsBothLinesWhenTheOutputCannotBeOpened) {
  const std::vector<StatusRecord> records = {Sample(1)};
  // Opening fails because the subdirectory is not there.
  const std::string missing = dir_.File("missing/day.bbk");
  LogCapture log;
  EXPECT_FALSE(ConvertBBKStructToBsonFile("T", "D", &records, missing.c_str(), nullptr));
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{LogCapture::Line("Open file failed " + missing),
                                      LogCapture::Line("Open file failed!" + missing)}));
}

// A stream document larger than any reader accepts must not be reported as
// written: the call fails and leaves no new file.
TEST_F(ConvertStatusFileTest, RefusesAStreamDocumentReadersWouldReject) {
  StatusRecord big = Sample(1);
  big.inputsValid = 1;
  std::memset(big.inputNames, 'n', sizeof(big.inputNames));
  // These flags and the filled input names serve to make each document long, so that fewer records
  // are needed: 420000 of about 400 bytes are roughly 168 million bytes.
  big.gsensorValid = big.tempInValid = big.tempOutValid = big.voltageValid = 1;
  const std::vector<StatusRecord> records(420000, big);  // about 400 bytes of document each
  LogCapture log;
  EXPECT_FALSE(ConvertBBKStructToBsonFile("T", "D", &records, path_.c_str(), nullptr));
  ASSERT_EQ(log.lines().size(), 1u);
  // Tests for a prefix, since rfind from position 0 cannot match further along; what follows in
  // the line is left open.
  EXPECT_EQ(log.lines()[0].rfind("\nbson - Stream document too large! ", 0), 0u) << log.lines()[0];
  EXPECT_FALSE(bbkconv_test::FileExists(path_));
}

}  // namespace
