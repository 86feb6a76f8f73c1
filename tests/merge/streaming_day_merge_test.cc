// The streamed day merge against the whole-day merge on the same files: the
// same reports, alarm records and status records in the same order, or the
// plain answer that the whole-day merge must be made.
#include "merge/streaming_day_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bbkconv/bbkconv.h"
#include "capi/last_time_guard_off.h"
#include "merge/day_merge.h"
#include "merge/merge_by_time.h"
#include "tests/test_util.h"

namespace bbkconv {
namespace {

using bbkconv_test::MakeTime;
using Result = StreamedMergeResult;

// Fields not set here are zero, so the same arguments give the same record bytes. The alarm bit
// follows from speed alone: 10 sets it, 11 and 12 do not, so a file made by Seconds with base
// speed 10 has it on every third second.
StatusRecord Sample(const SYSTEMTIME& time, uint16_t speed) {
  StatusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = time;
  r.gpsValid = 1;
  r.speed = speed;
  r.alarmBits = speed % 5 == 0 ? 1u : 0u;
  return r;
}

// Samples every step seconds of [from, to) on a day of March 2016; speed
// tells the file.
std::vector<StatusRecord> Seconds(uint16_t day, int from, int to, int step, uint16_t speed) {
  // The end is left out, and the speed varies by s % 3 on top of the file's base. With base 10, s
  // = 3725 gives 01:02:05 and speed 12. The hour is not wrapped, so to must not exceed 86400.
  std::vector<StatusRecord> records;
  for (int s = from; s < to; s += step) {
    records.push_back(
        Sample(MakeTime(2016, 3, day, static_cast<uint16_t>(s / 3600),
                        static_cast<uint16_t>(s / 60 % 60), static_cast<uint16_t>(s % 60)),
               static_cast<uint16_t>(speed + s % 3)));
  }
  return records;
}

// The alarm starts and ends at the same moment. Type is what tells apart alarms that share a time.
AlarmRecord Alarm(const SYSTEMTIME& from, uint16_t type) {
  AlarmRecord a;
  std::memset(&a, 0, sizeof(a));
  a.from = from;
  a.to = from;
  a.type = type;
  return a;
}

// Without an argument this is a file with no records at all, the case of empty.bbk. Files belong
// to the same unit, T1, unless a test changes terid.
struct FileContent {
  explicit FileContent(std::vector<StatusRecord> records = {}) : status(std::move(records)) {}

  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
  std::vector<ObdRecord> obd;
  const char* terid = "T1";
};

class StreamingDayMergeTest : public ::testing::Test {
 protected:
  // The file of the library's writer of every family.
  std::string Write(const std::string& name, const FileContent& content) {
    HeaderInfo info;
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.terminalId, content.terid);
    // The writer takes pointers to vectors it could change, so it gets copies and content stays as
    // the caller built it. The main test relies on that when it writes the same odd content three
    // times.
    std::vector<StatusRecord> status = content.status;
    std::vector<AlarmRecord> alarms = content.alarms;
    std::vector<ObdRecord> obd = content.obd;
    std::vector<PinfoRecord> people;
    std::vector<BwcEventRecord> events;
    const std::string path = dir_.File(name);
    // A failed write is recorded as a test failure, but the path is still returned and the test
    // goes on.
    EXPECT_TRUE(ConvertBBKStructToBsonFile_BWC(&info, "2016-03-05 00:00:00", &status, path.c_str(),
                                               &people, &events, &alarms, &obd, nullptr, nullptr));
    return path;
  }
  std::string Damaged(const std::string& name, const FileContent& content, size_t cut,
                      size_t flip_from_end) {
    const std::string path = Write(name, content);
    std::vector<uint8_t> bytes = bbkconv_test::ReadFileBytes(path);
    // The flip comes before the cut, so flip_from_end counts from the end of the file as written;
    // 0 means no flip. A gzip member ends with a four-byte CRC-32 and a four-byte length, so in a
    // file that ends with such a member, 8 hits the first byte of the checksum.
    if (flip_from_end != 0) bytes[bytes.size() - flip_from_end] ^= 0x5A;
    bytes.resize(bytes.size() - cut);
    bbkconv_test::WriteFileBytes(path, bytes);
    return path;
  }

  bbkconv_test::ScratchDir dir_;
};

struct Streamed {
  Result result = Result::kMerged;
  DayMerge day;
  std::vector<StatusRecord> status;
};

Streamed Stream(const std::vector<std::string>& paths) {
  // Must stay in scope for the whole call: with the last-time guard active, StreamDayFiles answers
  // kNeedsWholeDayMerge whatever the files hold, as a test below expects.
  const LastTimeGuardOff guard_off;
  Streamed out;
  out.result = StreamDayFiles(
      paths, nullptr,
      [&out](const StatusRecord& r) {
        // The sink is the only place where streamed status records arrive, so they are collected
        // here beside the day. Returning true asks for the next one.
        out.status.push_back(r);
        return true;
      },
      &out.day);
  return out;
}

DayMerge Whole(const std::vector<std::string>& paths) {
  const LastTimeGuardOff guard_off;
  DayMerge day;
  MergeDayFiles(paths, nullptr, &day);
  return day;
}

template <typename Record>
void ExpectSameRecords(const std::vector<Record>& streamed, const std::vector<Record>& whole) {
  // The sizes must agree before the loop, which indexes both vectors by the length of whole. The
  // records are then compared byte by byte, so a difference in any field counts.
  ASSERT_EQ(streamed.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) {
    ASSERT_EQ(std::memcmp(&streamed[i], &whole[i], sizeof(Record)), 0) << "record " << i;
  }
}

void ExpectMergedAsWhole(const std::vector<std::string>& paths, Result expected) {
  const Streamed streamed = Stream(paths);
  ASSERT_EQ(streamed.result, expected);
  // When the expected answer is that the whole-day merge is needed, the answer itself is all that
  // is checked; there is no streamed day to compare.
  if (expected != Result::kMerged) return;
  const DayMerge whole = Whole(paths);
  ASSERT_EQ(streamed.day.inputs.size(), whole.inputs.size());
  for (size_t i = 0; i < whole.inputs.size(); ++i) {
    SCOPED_TRACE("input " + std::to_string(i));
    EXPECT_EQ(streamed.day.inputs[i].read_problem, whole.inputs[i].read_problem);
    EXPECT_EQ(streamed.day.inputs[i].verdict, whole.inputs[i].verdict);
    EXPECT_EQ(streamed.day.inputs[i].terid, whole.inputs[i].terid);
    EXPECT_EQ(streamed.day.inputs[i].out_of_memory, whole.inputs[i].out_of_memory);
  }
  // Streamed status records go to the sink and must not also be kept in the day, while the
  // whole-day merge returns them in its status vector. Hence the two different sources in the next
  // comparison.
  EXPECT_TRUE(streamed.day.status.empty());
  ExpectSameRecords(streamed.status, whole.status);
  ExpectSameRecords(streamed.day.alarms, whole.alarms);
}

TEST_F(StreamingDayMergeTest, GivesTheWholeDayMergesResult) {
  FileContent even(Seconds(5, 0, 2000, 2, 10));
  // The even file has seconds 0, 2, ... 1998; these 50 extra records at 1001, 1003, ... 1099 fall
  // on seconds that the odd file has too, so both orders of the two halves meet equal times. The
  // sort then puts them in place, since an input out of order would change the expected result.
  const std::vector<StatusRecord> extra = Seconds(5, 1001, 1100, 2, 20);
  even.status.insert(even.status.end(), extra.begin(), extra.end());
  std::sort(even.status.begin(), even.status.end(),
            [](const StatusRecord& x, const StatusRecord& y) {
              return CalendarKey(x.time) < CalendarKey(y.time);
            });
  // The alarms are not in time order within either file, and both files have one at 00:01:00, so
  // the comparison covers their order in the merged list as well as their content.
  even.alarms = {Alarm(MakeTime(2016, 3, 5, 0, 5, 0), 3), Alarm(MakeTime(2016, 3, 5, 0, 1, 0), 2)};
  FileContent odd(Seconds(5, 1, 2001, 2, 30));
  odd.alarms = {Alarm(MakeTime(2016, 3, 5, 0, 1, 0), 4), Alarm(MakeTime(2016, 3, 5, 0, 0, 5), 1)};
  const std::string a = Write("even.bbk", even);
  const std::string b = Write("odd.bbk", odd);
  const std::string early = Write("early.bbk", FileContent(Seconds(5, 300, 900, 1, 40)));
  const std::string sparse = Write("sparse.bbk", FileContent(Seconds(5, 100, 1000, 3, 50)));
  const std::string later = Write("later.bbk", FileContent(Seconds(5, 5000, 5100, 1, 60)));
  const std::string next_day = Write("next.bbk", FileContent(Seconds(6, 0, 50, 1, 70)));
  FileContent other_unit(Seconds(5, 0, 50, 1, 80));
  other_unit.terid = "T2";
  const std::string other = Write("other.bbk", other_unit);
  const std::string empty = Write("empty.bbk", FileContent());
  FileContent first_arrays(Seconds(5, 200, 260, 1, 90));
  // 3000 alarms over 60 distinct seconds, 50 on each, and below them 2000 OBD records over the
  // same seconds, make the arrays far longer than the 60 status records.
  for (int i = 0; i < 3000; ++i) {
    first_arrays.alarms.push_back(Alarm(first_arrays.status[static_cast<size_t>(i % 60)].time, 5));
  }
  first_arrays.obd.resize(2000);
  for (size_t i = 0; i < first_arrays.obd.size(); ++i) {
    std::memset(&first_arrays.obd[i], 0, sizeof(ObdRecord));
    first_arrays.obd[i].time = first_arrays.status[i % 60].time;
  }
  const std::string arrays = Write("arrays.bbk", first_arrays);
  FileContent backwards(Seconds(5, 0, 100, 1, 100));
  std::reverse(backwards.status.begin(), backwards.status.end());
  const std::string reversed = Write("reversed.bbk", backwards);
  FileContent twice(Seconds(5, 10, 20, 1, 110));
  // The records run from second 10 to 19 and then repeat 19, so the times never go back but do not
  // strictly rise either.
  twice.status.push_back(twice.status.back());
  const std::string repeated = Write("repeated.bbk", twice);
  const std::string truncated = Damaged("truncated.bbk", odd, 40, 0);
  const std::string bad_crc = Damaged("crc.bbk", odd, 0, 8);

  struct Case {
    const char* name;
    std::vector<std::string> paths;
    Result result;
  };
  // The order of paths matters, since the first input is the base. The reversed file is merged
  // when it is alone, but beside another input it calls for the whole-day merge, even after an
  // input that is passed over.
  const Case cases[] = {
      {"two halves interleaved", {a, b}, Result::kMerged},
      {"the other way round", {b, a}, Result::kMerged},
      {"three inputs with overlapping seconds", {early, sparse, a}, Result::kMerged},
      {"an input that starts later", {later, a, b}, Result::kMerged},
      {"a first document with long arrays", {arrays, a, arrays}, Result::kMerged},
      {"inputs passed over", {a, next_day, other, empty, b}, Result::kMerged},
      {"a base without records", {empty, a, b}, Result::kMerged},
      {"one input", {a}, Result::kMerged},
      {"one input out of order", {reversed}, Result::kMerged},
      {"out of order beside another", {a, reversed}, Result::kNeedsWholeDayMerge},
      {"a second twice beside another", {repeated, a}, Result::kNeedsWholeDayMerge},
      {"an input out of order passed over", {a, next_day, reversed}, Result::kNeedsWholeDayMerge},
      {"a truncated input", {a, truncated}, Result::kNeedsWholeDayMerge},
      {"a damaged checksum", {a, bad_crc}, Result::kNeedsWholeDayMerge},
      {"a missing input", {a, dir_.File("missing.bbk")}, Result::kNeedsWholeDayMerge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectMergedAsWhole(c.paths, c.result);
  }
}

TEST_F(StreamingDayMergeTest, LeavesTheMergeToTheWholeDayWithTheLastTimeGuardOn) {
  const std::string a = Write("a.bbk", FileContent(Seconds(5, 0, 10, 1, 10)));
  LastTimeGuard& guard = LastTime();
  // LastTime() returns a reference to state that outlives the test, so the old value is copied
  // here and put back at the end. The check between them is an EXPECT because a failing ASSERT
  // would return before the restore and leave the guard on for later tests.
  const LastTimeGuard before = guard;
  guard.active = 1;
  DayMerge day;
  EXPECT_EQ(StreamDayFiles(
                {a}, nullptr, [](const StatusRecord&) { return true; }, &day),
            Result::kNeedsWholeDayMerge);
  guard = before;
}

TEST_F(StreamingDayMergeTest, StopsWhenTheSinkRefuses) {
  const std::string a = Write("a.bbk", FileContent(Seconds(5, 0, 100, 1, 10)));
  const std::string b = Write("b.bbk", FileContent(Seconds(5, 50, 150, 1, 20)));
  const LastTimeGuardOff guard_off;
  size_t taken = 0;
  DayMerge day;
  // The sink accepts records 1 and 2 and refuses the third, which it has already counted. A merge
  // that called it again after the refusal would leave taken above 3.
  const auto sink = [&taken](const StatusRecord&) { return ++taken < 3; };
  EXPECT_EQ(StreamDayFiles({a, b}, nullptr, sink, &day), Result::kStopped);
  EXPECT_EQ(taken, 3u);
}

}  // namespace
}  // namespace bbkconv
