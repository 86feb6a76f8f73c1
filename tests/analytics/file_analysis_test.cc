// Analyses of files, against the shared library: a generated day written by
// the C writer and analysed through bbk_analyze_file and through
// bbk_analytics.hpp gives what the same records give through
// bbk_analyze_samples, alarms included.
#include <bbkconv/bbk.h>
#include <bbkconv/bbk_analytics.h>
#include <gtest/gtest.h>
#include <bbkconv/bbk.hpp>
#include <bbkconv/bbk_analytics.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/analytics/day_builder.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::BuildDay;
using bbkconv_test::BuiltDay;
using bbkconv_test::DayPlan;
using bbkconv_test::Drive;
using bbkconv_test::Gap;
using bbkconv_test::ScratchDir;
using bbkconv_test::Stand;
using bbkconv_test::TimeOfKey;

constexpr int64_t kMinute = 60;

BuiltDay WorkingDay() {
  DayPlan plan;
  plan.start = TimeOfKey(1773122400);  // 2026-03-10 06:00:00
  plan.step_s = 5;
  plan.segments = {Stand(30 * kMinute, false), Drive(20 * kMinute, 50, 90),
                   Stand(10 * kMinute, true),  Drive(15 * kMinute, 60, 0),
                   Stand(45 * kMinute, false), Drive(25 * kMinute, 40, 180),
                   Stand(20 * kMinute, false), Gap(7200),
                   Stand(10 * kMinute, false), Drive(30 * kMinute, 70, 270),
                   Stand(15 * kMinute, false)};
  return BuildDay(plan);
}

bbk_alarm_t Alarm(uint16_t type, const bbk_time_t& start, const bbk_time_t& end) {
  bbk_alarm_t alarm{};
  alarm.type = type;
  alarm.start = start;
  alarm.end = end;
  return alarm;
}

// Three over-speed records, and one ACC record over each run of samples with
// the ignition on, whose bits *day then no longer carries: a file with alarm
// records of its own keeps no alarm bits.
std::vector<bbk_alarm_t> MoveIgnitionToAlarms(BuiltDay* day) {
  std::vector<bbk_alarm_t> alarms;
  for (size_t i = 400; i <= 800; i += 200) {
    alarms.push_back(Alarm(15, day->samples[i].time, day->samples[i].time));
  }
  size_t run_first = 0;
  bool on = false;
  for (size_t i = 0; i <= day->samples.size(); ++i) {
    const bool now_on = i < day->samples.size() && day->samples[i].alarm_bits != 0;
    if (now_on && !on) run_first = i;
    if (!now_on && on) {
      alarms.push_back(Alarm(17, day->samples[run_first].time, day->samples[i - 1].time));
    }
    on = now_on;
    if (i < day->samples.size()) day->samples[i].alarm_bits = 0;
  }
  return alarms;
}

std::string WriteDay(const ScratchDir& dir, const BuiltDay& day,
                     const std::vector<bbk_alarm_t>& alarms) {
  const std::string path = dir.File("day.bbk");
  bbk::Writer writer(path);
  for (const bbk_status_t& s : day.samples) writer.add(s);
  for (const bbk_alarm_t& a : alarms) writer.add(a);
  writer.finish();
  return path;
}

// The C structs byte for byte, but for alarm names, which point into each
// analysis.
template <typename Item>
void ExpectSameItems(const std::vector<Item>& a, const std::vector<Item>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(Item)), 0) << "item " << i;
  }
}

TEST(FileAnalysis, GivesWhatTheRecordsGive) {
  BuiltDay day = WorkingDay();
  const std::vector<bbk_alarm_t> written = MoveIgnitionToAlarms(&day);
  ScratchDir dir;
  const std::string path = WriteDay(dir, day, written);
  const bbk::File file = bbk::File::open(path);
  std::vector<bbk_status_t> samples;
  for (const bbk_status_t& s : file.status()) samples.push_back(s);
  std::vector<bbk_alarm_t> alarms;
  for (const bbk_alarm_t& a : file.alarms()) alarms.push_back(a);
  ASSERT_EQ(samples.size(), day.samples.size());
  ASSERT_EQ(alarms.size(), 6u);

  const bbk::AnalysisOptions options = bbk::AnalysisOptions().min_idle_s(30);
  const bbk::Analysis from_file = bbk::Analyze(file, options);
  const bbk::Analysis from_records = bbk::Analyze(samples, alarms, options);
  ExpectSameItems(from_file.trips(), from_records.trips());
  ExpectSameItems(from_file.stops(), from_records.stops());
  ExpectSameItems(from_file.days(), from_records.days());
  ExpectSameItems(from_file.points(), from_records.points());

  // The file's day is the generated one: the same trips and idling.
  const std::vector<bbk_trip_t> trips = from_file.trips();
  ASSERT_EQ(trips.size(), day.trips.size());
  for (size_t i = 0; i < trips.size(); ++i) {
    EXPECT_EQ(trips[i].start.time_key_s, day.trips[i].start_key);
    EXPECT_EQ(trips[i].end.time_key_s, day.trips[i].end_key);
    EXPECT_NEAR(trips[i].distance_m, day.trips[i].distance_m, day.trips[i].distance_m * 0.005);
  }
  EXPECT_EQ(from_file.stops()[1].idle_s, 10 * kMinute);

  // Samples lie between the over-speed records; each ACC record is an
  // ignition run of its own.
  const std::vector<bbk_alarm_episode_t> episodes = from_file.alarm_episodes();
  ASSERT_EQ(episodes.size(), 6u);
  const int types[] = {17, 15, 15, 15, 17, 17};
  for (size_t i = 0; i < episodes.size(); ++i) EXPECT_EQ(episodes[i].type, types[i]) << i;
  EXPECT_STREQ(episodes[1].name, "over speed");
  EXPECT_EQ(episodes[1].start.time_key_s, bbk_time_to_seconds(&written[0].start));
  const std::vector<bbk_alarm_tally_t> tallies = from_file.alarm_tallies();
  ASSERT_EQ(tallies.size(), 2u);
  EXPECT_STREQ(tallies[0].name, "over speed");
  EXPECT_EQ(tallies[0].count, 3);
  EXPECT_EQ(tallies[0].episodes, 3);
  EXPECT_STREQ(tallies[1].name, "ACC");
  EXPECT_EQ(from_file.days()[0].alarm_count, 6);
  EXPECT_EQ(from_file.days()[0].ignition_known, 1);
}

// Without alarm records of the host, the writer stores the ACC and ignition
// bits as records of their own at each sample's time.
TEST(FileAnalysis, TakesTheIgnitionFromItsAlarmRecords) {
  const BuiltDay day = WorkingDay();
  ScratchDir dir;
  const std::string path = WriteDay(dir, day, {});
  bbk_file_t* file = nullptr;
  ASSERT_EQ(bbk_file_open(path.c_str(), &file, nullptr), BBK_OK);
  bbk_analysis_t* analysis = nullptr;
  bbk_error_t error;
  ASSERT_EQ(bbk_analyze_file(file, nullptr, &analysis, &error), BBK_OK) << error.message;
  bbk_file_close(file);  // the analysis keeps nothing of it
  EXPECT_EQ(bbk_analysis_trip_count(analysis), 4u);
  bbk_stop_t stop;
  ASSERT_EQ(bbk_analysis_stop(analysis, 1, &stop, nullptr), BBK_OK);
  EXPECT_EQ(stop.ignition_known, 1);
  EXPECT_EQ(stop.idle_s, 10 * kMinute);
  // An ACC and an ignition episode for each of the three runs.
  EXPECT_EQ(bbk_analysis_alarm_episode_count(analysis), 6u);
  bbk_analysis_free(analysis);
}

// A file with alarm records of its own names its inputs in its header only:
// an input's alarms carry the header's name.
TEST(FileAnalysis, NamesInputAlarmsAfterTheHeader) {
  const BuiltDay day = WorkingDay();
  ScratchDir dir;
  const std::string path = dir.File("named.bbk");
  {
    bbk::Writer writer(path);
    bbk_write_header_t header{};
    header.terminal_id = "UNIT0001";
    header.input_names[0] = "door";
    writer.set_header(header);
    for (const bbk_status_t& s : day.samples) writer.add(s);
    writer.add(Alarm(5, day.samples[10].time, day.samples[10].time));  // input 1
    writer.add(Alarm(6, day.samples[20].time, day.samples[20].time));  // input 2: no name
    writer.finish();
  }
  const bbk::Analysis analysis = bbk::Analyze(bbk::File::open(path), bbk::AnalysisOptions());
  const std::vector<bbk_alarm_tally_t> tallies = analysis.alarm_tallies();
  ASSERT_EQ(tallies.size(), 2u);
  EXPECT_STREQ(tallies[0].name, "door");
  EXPECT_STREQ(tallies[1].name, "input 2");
  EXPECT_STREQ(analysis.alarm_episodes()[0].name, "door");
}

TEST(FileAnalysis, WrapperThrowsTheCError) {
  const BuiltDay day = WorkingDay();
  try {
    bbk::Analyze(day.samples, {}, bbk::AnalysisOptions().day_time_zone("../zone"));
    ADD_FAILURE() << "no error";
  } catch (const bbk::Error& e) {
    EXPECT_EQ(e.code(), BBK_EINVAL);
    EXPECT_NE(std::string(e.what()).find("day_time_zone"), std::string::npos) << e.what();
  }
  EXPECT_EQ(bbk::AlarmTypeName(17), "ACC");
  // A later fixed offset drops the zone name.
  const bbk::Analysis analysis = bbk::Analyze(
      day.samples, {}, bbk::AnalysisOptions().day_time_zone("../zone").day_utc_offset_s(3600));
  EXPECT_EQ(analysis.days().size(), 1u);
  EXPECT_EQ(analysis.utc_seconds(100), 100);
}

}  // namespace
