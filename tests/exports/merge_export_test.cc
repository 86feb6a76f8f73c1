/*
 * Checks how several saved files are merged into one set of records, and how the time key and the
 * two-way merge behave on their own. The fixture writes records with the library's export and
 * merges the resulting files by path. The first path is the base: it settles the terminal and the
 * day, and its records win at equal seconds. Each sample's speed names its source, which shows
 * whose record survived. The output vectors belong to the fixture and carry over between merges
 * within a test.
 */
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "merge/merge_by_time.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::MakeTime;

// A sample whose speed tells which file it came from.
StatusRecord Sample(SYSTEMTIME time, uint16_t speed, uint32_t alarm_bits = 0) {
  StatusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = time;
  r.gpsValid = 1;
  r.speed = speed;
  r.alarmBits = alarm_bits;
  return r;
}

SYSTEMTIME At(uint16_t day, uint16_t minute, uint16_t second) {
  return MakeTime(2016, 3, day, 8, minute, second);
}

class MergeTest : public ::testing::Test {
 protected:
  // The header carries the terminal id that the merge compares; it is copied unchecked and has to
  // fit its slot.
  std::string Write(const std::string& name, const std::string& terid,
                    const std::vector<StatusRecord>& records) {
    HeaderInfo info;
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.terminalId, terid.c_str());
    const std::string path = dir_.File(name);
    EXPECT_TRUE(ConvertBBKStructToBsonFile(nullptr, nullptr, &records, path.c_str(), &info));
    return path;
  }
  int32_t Merge(const std::vector<std::string>& paths, const std::string& terid = "T1") {
    return MergeJsonFileExBBkStruct(&paths, &terid, &records_, &people_, &ranges_, 0, &alarms_,
                                    &obd_);
  }
  std::vector<std::pair<int, uint16_t>> SecondsAndSpeeds() const {
    std::vector<std::pair<int, uint16_t>> out;
    for (const StatusRecord& r : records_)
      out.emplace_back(r.time.wMinute * 60 + r.time.wSecond, r.speed);
    return out;
  }

  bbkconv_test::ScratchDir dir_;
  std::vector<StatusRecord> records_;
  std::vector<PinfoRecord> people_;
  std::vector<TimeRange> ranges_;
  std::vector<AlarmRecord> alarms_;
  std::vector<ObdRecord> obd_;
};

TEST_F(MergeTest, OverlappingFilesOfOneDay) {
  const std::string base = Write(
      "a.bbk", "T1", {Sample(At(5, 0, 0), 1), Sample(At(5, 0, 1), 1), Sample(At(5, 0, 2), 1)});
  const std::string second = Write("b.bbk", "T1",
                                   {Sample(At(5, 0, 1), 2), Sample(At(5, 0, 2), 2),
                                    Sample(At(5, 0, 3), 2), Sample(At(5, 0, 4), 2)});
  // The first record is from the 6th, so the file as a whole is passed over, even its record of
  // 08:00:06 on the 5th. The next file drops out because its terminal is T2.
  const std::string next_day =
      Write("c.bbk", "T1", {Sample(At(6, 0, 5), 3), Sample(At(5, 0, 6), 3)});
  const std::string other_terminal = Write("d.bbk", "T2", {Sample(At(5, 0, 7), 4)});
  // Leftovers in the outputs must be gone after a merge that finds nothing to put there.
  people_.resize(2);
  ranges_.resize(1);
  obd_.resize(3);
  ASSERT_EQ(Merge({base, second, next_day, other_terminal}), 0);
  EXPECT_EQ(SecondsAndSpeeds(),
            (std::vector<std::pair<int, uint16_t>>{{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
  EXPECT_TRUE(people_.empty());
  EXPECT_TRUE(ranges_.empty());
  EXPECT_TRUE(obd_.empty());
}

TEST_F(MergeTest, AlarmsOfTheSameSecondKeepTheBaseFilesRecord) {
  // Alarm bits of the status records turn into alarm records: bit 1 gives type 17, bit 2 gives 15,
  // bit 3 gives 14. At second 1 both files have an alarm; the base file's 17 stays and the other's
  // 15 is dropped, although the types differ.
  const std::string base = Write("a.bbk", "T1",
                                 {Sample(At(5, 0, 1), 1, 1u << 1),    // acc: 17
                                  Sample(At(5, 0, 9), 1, 1u << 3)});  // speedlow: 14
  const std::string second = Write("b.bbk", "T1",
                                   {Sample(At(5, 0, 1), 2, 1u << 2),  // speedhigh: 15
                                    Sample(At(5, 0, 5), 2, 1u << 2)});
  ASSERT_EQ(Merge({base, second}), 0);
  std::vector<std::pair<int, int>> alarms;
  for (const AlarmRecord& a : alarms_) alarms.emplace_back(a.from.wSecond, a.type);
  EXPECT_EQ(alarms, (std::vector<std::pair<int, int>>{{1, 17}, {5, 15}, {9, 14}}));
}

TEST_F(MergeTest, SinglePathKeepsTheFileAsRead) {
  // With a single path second 9 stays ahead of second 1. The first record has bits 1 and 12 set
  // and gives two alarms, 17 and then 1000.
  const std::string base =
      Write("a.bbk", "T1",
            {Sample(At(5, 0, 9), 1, (1u << 12) | (1u << 1)), Sample(At(5, 0, 1), 1, 1u << 2)});
  ASSERT_EQ(Merge({base}), 0);
  EXPECT_EQ(SecondsAndSpeeds(), (std::vector<std::pair<int, uint16_t>>{{9, 1}, {1, 1}}));
  std::vector<int> types;
  for (const AlarmRecord& a : alarms_) types.push_back(a.type);
  EXPECT_EQ(types, (std::vector<int>{17, 1000, 15})) << "file order, not sorted";
}

TEST_F(MergeTest, ResultCodesAndWhatTheyLeave) {
  const std::string base = Write("a.bbk", "T1", {Sample(At(5, 0, 1), 1)});
  // An empty path list returns -1 before the outputs are touched; a wrong terminal returns -2 with
  // the outputs cleared.
  records_.resize(4);
  alarms_.resize(2);
  EXPECT_EQ(Merge({}), -1);
  EXPECT_EQ(records_.size(), 4u) << "untouched";
  EXPECT_EQ(alarms_.size(), 2u);

  people_.resize(1);
  EXPECT_EQ(Merge({base}, "T9"), -2);
  EXPECT_TRUE(records_.empty());
  EXPECT_TRUE(alarms_.empty());
  EXPECT_TRUE(people_.empty());

  // An unreadable base file carries no terminal id.
  EXPECT_EQ(Merge({dir_.File("missing.bbk")}), -2);
  // An empty expected id matches the missing one, so an unreadable base file then counts as
  // success.
  EXPECT_EQ(Merge({dir_.File("missing.bbk")}, ""), 0);
}

TEST_F(MergeTest, FilesWithoutStatusRecordsArePassedOver) {
  const std::string empty = Write("empty.bbk", "T1", {});
  const std::string base = Write("a.bbk", "T1", {Sample(At(5, 0, 1), 1)});
  ASSERT_EQ(Merge({base, empty, dir_.File("missing.bbk")}), 0);
  EXPECT_EQ(records_.size(), 1u);
  ASSERT_EQ(Merge({empty, base}), 0);
  EXPECT_TRUE(records_.empty()) << "an empty base file gives no day to merge into";
}

TEST(CalendarKey, LocalStandardTimeToTheSecond) {
  SYSTEMTIME a = MakeTime(2016, 3, 5, 8, 0, 1);
  SYSTEMTIME b = a;
  a.wMilliseconds = 1;
  b.wMilliseconds = 999;
  b.wDayOfWeek = 3;
  EXPECT_EQ(bbkconv::CalendarKey(a), bbkconv::CalendarKey(b));
  EXPECT_EQ(bbkconv::CalendarKey(MakeTime(2016, 3, 5, 8, 0, 2)) - bbkconv::CalendarKey(a), 1);
  EXPECT_EQ(bbkconv::CalendarKey(MakeTime(2016, 3, 5, 8, 0, 60)),
            bbkconv::CalendarKey(MakeTime(2016, 3, 5, 8, 1, 0)))
      << "out-of-range fields are normalised";
  // The 30th is used because late on 31 December 1969 local time can already be 1970 in UTC; a day
  // earlier the time lies before 1970 in any time zone.
  EXPECT_EQ(bbkconv::CalendarKey(MakeTime(1969, 12, 30, 0, 0, 0)), -1);
  EXPECT_EQ(bbkconv::CalendarKey(MakeTime(3001, 1, 2, 0, 0, 0)), -1);
}

TEST(MergeByTime, KeepsTheFirstSequencesRecordAtEqualSeconds) {
  std::vector<StatusRecord> a = {Sample(At(5, 0, 1), 1), Sample(At(5, 0, 3), 1)};
  std::vector<StatusRecord> b = {Sample(At(5, 0, 0), 2), Sample(At(5, 0, 1), 2),
                                 Sample(At(5, 0, 5), 2)};
  // At 900 ms this record is later than the one b has in the same second, yet it still wins. The
  // merged seconds are 0, 1, 3 and 5, taken from b, a, a and b.
  a[0].time.wMilliseconds = 900;
  std::vector<StatusRecord> out;
  bbkconv::MergeByTime(a, b, &out);
  std::vector<uint16_t> speeds;
  for (const StatusRecord& r : out) speeds.push_back(r.speed);
  EXPECT_EQ(speeds, (std::vector<uint16_t>{2, 1, 1, 2}));
}

}  // namespace
