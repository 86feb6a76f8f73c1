/*
 * Reads camera streams back from a file that holds several cameras, and checks that the right
 * stream is chosen. The fixture writes two cameras into one scratch file before its tests, which
 * then read it by path, as an image in memory, or both cameras at once. The cameras differ in
 * their counts (two samples and one event against one sample and two events), so a read of the
 * wrong stream shows in the vector sizes. The time filter must be empty again after the fixture's
 * tests.
 */
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reading/decoding_state.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::LogCapture;

CompactStatusRecord Compact(uint16_t second, uint16_t speed) {
  CompactStatusRecord r;
  std::memset(&r, 0, sizeof(r));
  const SYSTEMTIME time = bbkconv_test::MakeTime(2017, 8, 21, 9, 0, second);
  // Copied as bytes because the record layout is packed: its time member need not be aligned for a
  // SYSTEMTIME.
  std::memcpy(&r.time, &time, sizeof(time));
  r.gpsValid = 1;
  r.speed = speed;
  r.direction = 45;
  r.gps0 = 113.25;
  r.gps1 = 23.5;
  return r;
}

BwcEventRecord Event(uint16_t second, const char* key) {
  BwcEventRecord e;
  std::memset(&e, 0, sizeof(e));
  const SYSTEMTIME time = bbkconv_test::MakeTime(2017, 8, 21, 9, 0, second);
  std::memcpy(&e.time, &time, sizeof(time));
  e.ctype = 3;
  std::strcpy(e.ekey, key);
  return e;
}

HeaderInfo Camera(const char* id) {
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.terminalId, "T1");
  std::strcpy(info.bwcId, id);
  return info;
}

struct CameraRecords {
  std::vector<CompactStatusRecord> status;
  std::vector<BwcEventRecord> events;
  std::vector<AlarmRecord> alarms;
};

class ReadCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<CompactStatusRecord> cam1 = {Compact(1, 10), Compact(2, 11)};
    const std::vector<CompactStatusRecord> cam2 = {Compact(3, 20)};
    const std::vector<BwcEventRecord> events1 = {Event(1, "K1")};
    const std::vector<BwcEventRecord> events2 = {Event(3, "K2"), Event(4, "K3")};
    HeaderInfo info1 = Camera("CAM1");
    HeaderInfo info2 = Camera("CAM2");
    ASSERT_TRUE(
        ConvertBWCStructToBsonFile(&info1, nullptr, &cam1, path_.c_str(), &events1, nullptr));
    // The second call on the same path adds CAM2's stream beside CAM1's instead of replacing the
    // file; the reads by camera id need both.
    ASSERT_TRUE(
        ConvertBWCStructToBsonFile(&info2, nullptr, &cam2, path_.c_str(), &events2, nullptr));
  }
  // The ranges used in these tests do not cover -1, so true here means that no range stayed behind
  // from a read.
  void TearDown() override { EXPECT_TRUE(bbkconv::TimeInFilter(-1)) << "the filter is left empty"; }

  // Must stay ahead of path_, whose initializer calls it.
  bbkconv_test::ScratchDir dir_;
  std::string path_ = dir_.File("cameras.bbk");
};

TEST_F(ReadCameraTest, EachCameraReadsBackItsOwnStream) {
  CameraRecords cam2;
  ASSERT_TRUE(ConvertJsonFileToBwcStruct(path_.c_str(), &cam2.status, &cam2.events, &cam2.alarms,
                                         "CAM2", nullptr, nullptr, nullptr));
  ASSERT_EQ(cam2.status.size(), 1u);
  // The unary plus makes a temporary copy, since the macro binds its arguments by reference and a
  // packed member cannot be bound that way.
  EXPECT_EQ(+cam2.status[0].speed, 20);
  EXPECT_EQ(+cam2.status[0].gps0, 113.25);
  ASSERT_EQ(cam2.events.size(), 2u);
  EXPECT_STREQ(cam2.events[1].ekey, "K3");
}

TEST_F(ReadCameraTest, UnknownCameraIsNotAFailure) {
  CameraRecords none;
  // One alarm is there beforehand, so the size check below shows that the read neither clears the
  // vector nor adds to it.
  none.alarms.resize(1);
  LogCapture log;
  EXPECT_TRUE(ConvertJsonFileToBwcStruct(path_.c_str(), &none.status, &none.events, &none.alarms,
                                         "CAM9", nullptr, nullptr, nullptr));
  EXPECT_TRUE(none.status.empty());
  EXPECT_TRUE(none.events.empty());
  EXPECT_EQ(none.alarms.size(), 1u);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                LogCapture::Line("ConvertJsonFileToBwcStruct() " + path_ + "CAM9"),
                LogCapture::Line("no matched stream: stream name = 3, bwcid = CAM9")}));
}

// Unlike the read by path, which returns no records for CAM9, the read from an image takes the
// first stream when the id is unknown: CAM1, whose second sample has speed 11.
TEST_F(ReadCameraTest, FileImageFallsBackToTheFirstStream) {
  const std::vector<uint8_t> image = bbkconv_test::ReadFileBytes(path_);
  CameraRecords first;
  ASSERT_TRUE(ConvertJsonFileBuffToBwcStruct(image.data(), static_cast<int32_t>(image.size()),
                                             &first.status, &first.events, &first.alarms, "CAM9",
                                             nullptr, nullptr, nullptr));
  ASSERT_EQ(first.status.size(), 2u);
  EXPECT_EQ(+first.status[1].speed, 11);
}

TEST_F(ReadCameraTest, AllCamerasWithTheirIds) {
  const std::vector<uint8_t> image = bbkconv_test::ReadFileBytes(path_);
  std::vector<CompactStatusRecord> status[2];
  std::vector<BwcEventRecord> events[2];
  std::vector<AlarmRecord> alarms[2];
  char id_buffers[2][32];
  // Filled without a NUL, so the string checks pass only if the call writes the terminator too.
  std::memset(id_buffers, 'x', sizeof(id_buffers));
  char* ids[2] = {id_buffers[0], id_buffers[1]};
  ASSERT_TRUE(ConvertJsonFileBuffToALLBwc(image.data(), static_cast<int32_t>(image.size()), status,
                                          events, alarms, ids, nullptr, nullptr, nullptr));
  EXPECT_STREQ(ids[0], "CAM1");
  EXPECT_STREQ(ids[1], "CAM2");
  EXPECT_EQ(status[0].size(), 2u);
  EXPECT_EQ(status[1].size(), 1u);
  EXPECT_EQ(events[0].size(), 1u);
  EXPECT_EQ(events[1].size(), 2u);
}

TEST_F(ReadCameraTest, RangesFilterSamplesAndEvents) {
  // Range ends are times of day written as HHMMSS and both count as inside: 90003 keeps the sample
  // and the event at 09:00:03.
  const std::vector<TimeRange> ranges = {{90002, 90003}};
  CameraRecords cam2;
  ASSERT_TRUE(ConvertJsonFileToBwcStruct(path_.c_str(), &cam2.status, &cam2.events, &cam2.alarms,
                                         "CAM2", nullptr, nullptr, &ranges));
  EXPECT_EQ(cam2.status.size(), 1u);
  ASSERT_EQ(cam2.events.size(), 1u) << "the event at 09:00:04 lies outside";
  EXPECT_STREQ(cam2.events[0].ekey, "K2");
}

TEST(ReadCameraBuffer, MissingVectorsAreRefused) {
  std::vector<CompactStatusRecord> status;
  std::vector<AlarmRecord> alarms;
  // The smallest BSON document: a little-endian length of 5 and the closing zero byte.
  const uint8_t empty_document[] = {5, 0, 0, 0, 0};
  EXPECT_FALSE(ConvertJsonBuffToBwcStruct(empty_document, 5, &status, nullptr, &alarms, nullptr,
                                          nullptr, nullptr));
  std::vector<BwcEventRecord> events;
  EXPECT_TRUE(ConvertJsonBuffToBwcStruct(empty_document, 5, &status, &events, &alarms, nullptr,
                                         nullptr, nullptr));
}

}  // namespace
