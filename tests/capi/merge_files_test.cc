// bbk_merge_files as a host sees it, against the legacy merge written by the
// legacy writer: the same file byte for byte, whether the merge streams its
// inputs or, for inputs out of time order, merges the whole day.
#include <bbkconv/bbk.h>
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace {

using bbkconv_test::MakeTime;

// Goes into the header of every file written and is also the id handed to the legacy merge, so the
// two agree.
constexpr char kTerid[] = "UNIT0042";
constexpr char kDate[] = "2016-03-05 00:00:00";

// Takes seconds since midnight of the day in kDate: 3661 gives 3661 / 3600 = 1 hour, 61 % 60 = 1
// minute and 1 second. Only 0 to 86399 make a valid time, as the hour is not wrapped.
SYSTEMTIME Second(int s) {
  return MakeTime(2016, 3, 5, static_cast<uint16_t>(s / 3600), static_cast<uint16_t>(s / 60 % 60),
                  static_cast<uint16_t>(s % 60));
}

// Samples every step seconds of [from, to); speed tells the file.
std::vector<StatusRecord> Seconds(int from, int to, int step, uint16_t speed) {
  std::vector<StatusRecord> records;
  for (int s = from; s < to; s += step) {
    StatusRecord r;
    // Clears the fields not set below, so that files written from the same arguments hold the same
    // values.
    std::memset(&r, 0, sizeof(r));
    r.time = Second(s);
    r.gpsValid = 1;
    // Adds 0 to 3 to the base. The bases used are ten apart, so their values never overlap and a
    // merged sample shows which input it came from.
    r.speed = static_cast<uint16_t>(speed + s % 4);
    r.alarmBits = s % 7 == 0 ? 1u : 0u;
    records.push_back(r);
  }
  return records;
}

std::vector<AlarmRecord> Alarms(int from, int count, uint16_t type) {
  std::vector<AlarmRecord> alarms(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    AlarmRecord& a = alarms[static_cast<size_t>(i)];
    std::memset(&a, 0, sizeof(a));
    // The offsets step by 37 and wrap at 900: alarm 24 starts at 888, alarm 25 at 25. Twenty
    // alarms therefore stay in time order, while 3000 go back repeatedly and reuse the same starts
    // after every 900.
    a.from = Second(from + (i * 37) % 900);
    a.to = Second(from + (i * 37) % 900 + 5);
    a.type = type;
  }
  return alarms;
}

HeaderInfo Info() {
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.terminalId, kTerid);
  std::strcpy(info.cmp, "ACME");
  return info;
}

// The test framework builds a new fixture object for each test, so each one gets a scratch
// directory of its own.
class MergeFilesStreamTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, std::vector<StatusRecord> status,
                    std::vector<AlarmRecord> alarms = {}, size_t obd_count = 0) {
    HeaderInfo info = Info();
    std::vector<PinfoRecord> people;
    std::vector<BwcEventRecord> events;
    std::vector<ObdRecord> obd(obd_count);
    for (size_t i = 0; i < obd_count; ++i) {
      std::memset(&obd[i], 0, sizeof(ObdRecord));
      // The OBD records borrow the sample times in turn and start over when there are more of them
      // than samples. A nonzero obd_count therefore needs at least one sample, or the modulo
      // divides by zero.
      obd[i].time = status[i % status.size()].time;
    }
    const std::string path = dir_.File(name);
    EXPECT_TRUE(ConvertBBKStructToBsonFile_BWC(&info, kDate, &status, path.c_str(), &people,
                                               &events, &alarms, &obd, nullptr, nullptr));
    return path;
  }

  // The legacy merge of paths as the legacy writer writes it into a new file
  // (it merges into one that exists).
  std::vector<uint8_t> LegacyMerge(const std::vector<std::string>& paths, const std::string& name) {
    std::vector<StatusRecord> records;
    std::vector<PinfoRecord> people;
    std::vector<TimeRange> ranges;
    std::vector<AlarmRecord> alarms;
    std::vector<ObdRecord> obd;
    std::vector<BwcEventRecord> events;
    const std::string terid = kTerid;
    EXPECT_EQ(
        MergeJsonFileExBBkStruct(&paths, &terid, &records, &people, &ranges, 0, &alarms, &obd), 0);
    // The expected file carries samples and alarms only. The input with 2000 OBD records thus also
    // checks that bbk_merge_files leaves those out.
    obd.clear();
    people.clear();
    HeaderInfo info = Info();
    const std::string path = dir_.File("legacy " + name + ".bbk");
    EXPECT_TRUE(ConvertBBKStructToBsonFile_BWC(&info, kDate, &records, path.c_str(), &people,
                                               &events, &alarms, &obd, nullptr, nullptr));
    return bbkconv_test::ReadFileBytes(path);
  }

  static int Merge(const std::vector<std::string>& paths, const std::string& output,
                   bbk_error_t* error) {
    // The pointers borrow from the strings in paths, which must stay unchanged until the call
    // returns.
    std::vector<const char*> inputs;
    for (const std::string& p : paths) inputs.push_back(p.c_str());
    return bbk_merge_files(inputs.data(), inputs.size(), output.c_str(), nullptr, error);
  }

  bbkconv_test::ScratchDir dir_;
};

TEST_F(MergeFilesStreamTest, WritesTheLegacyMergesBytes) {
  // Even seconds here and odd ones below, 1200 samples each, so the merge has to switch inputs at
  // every sample.
  std::vector<StatusRecord> even = Seconds(0, 2400, 2, 10);
  const std::vector<StatusRecord> odd = Seconds(1, 2401, 2, 20);
  // Seconds 699 down to 600, the input that is out of time order.
  std::vector<StatusRecord> reversed = Seconds(600, 700, 1, 30);
  std::reverse(reversed.begin(), reversed.end());
  const std::string halves_a = Write("even.bbk", even, Alarms(0, 20, 2));
  const std::string halves_b = Write("odd.bbk", odd, Alarms(10, 20, 3));
  const std::string early = Write("early.bbk", Seconds(300, 900, 1, 40));
  // Seconds 100, 103 and so on to 997. Some meet both other inputs of its case: 304 is in this
  // file, in early.bbk and among the even seconds, so the order of equal times is compared too.
  const std::string sparse = Write("sparse.bbk", Seconds(100, 1000, 3, 50));
  // Only 60 samples, but 3000 alarms and 2000 OBD records beside them.
  const std::string arrays =
      Write("arrays.bbk", Seconds(200, 260, 1, 60), Alarms(200, 3000, 5), 2000);
  const std::string backwards = Write("reversed.bbk", reversed);
  struct Case {
    const char* name;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"two halves interleaved", {halves_a, halves_b}},
      {"three inputs with overlapping seconds", {early, sparse, halves_a}},
      {"a first document with long arrays", {arrays, halves_b, early}},
      {"an input out of order", {halves_a, backwards}},
      {"one input out of order", {backwards}},
  };
  // All cases share this path, so from the second on the merge finds an earlier result there and
  // has to replace it, not add to it.
  const std::string output = dir_.File("merged.bbk");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bbk_error_t error;
    ASSERT_EQ(Merge(c.paths, output, &error), BBK_OK) << error.message;
    EXPECT_EQ(bbkconv_test::ReadFileBytes(output), LegacyMerge(c.paths, c.name));
  }
}

TEST_F(MergeFilesStreamTest, NamesADamagedInput) {
  const std::string base = Write("base.bbk", Seconds(0, 600, 1, 10));
  const std::string second = Write("second.bbk", Seconds(300, 900, 1, 20));
  const std::vector<uint8_t> bytes = bbkconv_test::ReadFileBytes(second);
  std::vector<uint8_t> bad_crc = bytes;
  // Flips a single bit near the end and keeps the length, unlike the cut of 30 bytes below; the
  // two must be told apart by code and by message.
  bad_crc[bad_crc.size() - 8] ^= 0x01;
  const std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 30);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int code;
    std::string reason;
  };
  const Case cases[] = {
      {"a damaged checksum", bad_crc, BBK_ECORRUPT,
       "no status stream, or one that cannot be decompressed"},
      {"a truncated file", truncated, BBK_EFORMAT, "not a black-box file, or a truncated one"},
  };
  // Never written before the merges, so its absence after each case shows that a failed merge
  // leaves no output behind.
  const std::string output = dir_.File("never.bbk");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string damaged = dir_.File("damaged.bbk");
    bbkconv_test::WriteFileBytes(damaged, c.bytes);
    bbk_error_t error;
    EXPECT_EQ(Merge({base, damaged}, output, &error), c.code);
    // Inputs are numbered from 0, so the damaged second one is input 1. The whole message is
    // compared, not just a part.
    EXPECT_EQ(std::string(error.message), "input 1 (" + damaged + "): " + c.reason);
    EXPECT_FALSE(bbkconv_test::FileExists(output));
  }
}

}  // namespace
