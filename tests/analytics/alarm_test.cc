// Alarms in the analyses, against the shared library: the names of the type
// codes, records joined into episodes, and the tallies per day and type.
#include <bbkconv/bbk.h>
#include <bbkconv/bbk_analytics.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/analytics/day_builder.h"

namespace {

using bbkconv_test::BuildDay;
using bbkconv_test::DayPlan;
using bbkconv_test::Stand;
using bbkconv_test::TimeOfKey;

struct AnalysisFree {
  void operator()(bbk_analysis_t* a) const { bbk_analysis_free(a); }
};
using AnalysisPtr = std::unique_ptr<bbk_analysis_t, AnalysisFree>;

std::string TypeName(int32_t type) {
  char name[64];
  const size_t length = bbk_alarm_type_name(type, name, sizeof(name));
  EXPECT_EQ(length, std::strlen(name));
  return name;
}

TEST(AlarmNames, NamesEachTypeCode) {
  struct Case {
    int32_t type;
    const char* name;
  };
  const Case cases[] = {
      {17, "ACC"},     {15, "over speed"}, {14, "under speed"}, {1000, "ignition"},
      {5, "input 1"},  {9, "input 5"},     {13, "input 9"},     {4, "type 4"},
      {16, "type 16"}, {0, "type 0"},      {-7, "type -7"},     {999, "type 999"},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeName(c.type), c.name) << c.type;
}

TEST(AlarmNames, CutsToTheBufferAndCountsTheWhole) {
  char name[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(bbk_alarm_type_name(15, name, sizeof(name)), 10u);
  EXPECT_STREQ(name, "ove");
  EXPECT_EQ(bbk_alarm_type_name(15, name, 1), 10u);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(bbk_alarm_type_name(1000, nullptr, 0), 8u);
}

constexpr int64_t kDayStart = 1773100800;  // 2026-03-10 00:00:00

// Samples every 30 seconds from 10:00 for an hour; input 3 is named "door".
std::vector<bbk_status_t> HalfMinuteSamples() {
  DayPlan plan;
  plan.start = TimeOfKey(kDayStart + 10 * 3600);
  plan.step_s = 30;
  plan.segments = {Stand(3600, true)};
  std::vector<bbk_status_t> samples = BuildDay(plan).samples;
  std::strcpy(samples[5].input_names[2], "door");
  return samples;
}

bbk_alarm_t Alarm(int type, int64_t start_key, int64_t end_key) {
  bbk_alarm_t alarm{};
  alarm.type = static_cast<uint16_t>(type);
  alarm.start = TimeOfKey(start_key);
  alarm.end = TimeOfKey(end_key);
  return alarm;
}

TEST(AlarmEpisodes, JoinRecordsWithNoSampleBetween) {
  const std::vector<bbk_status_t> samples = HalfMinuteSamples();
  const int64_t ten = kDayStart + 10 * 3600;  // samples at ten + 30 k
  const std::vector<bbk_alarm_t> alarms = {
      // Over speed: two records between the samples at :00 and :30 join;
      // the third has the sample at 10:00:30 before it and stands alone.
      Alarm(15, ten + 5, ten + 10),
      Alarm(15, ten + 20, ten + 25),
      Alarm(15, ten + 40, ten + 45),
      // Input 3, named by the samples; overlapping records join.
      Alarm(7, ten + 600, ten + 700),
      Alarm(7, ten + 650, ten + 660),
      // A type without a name, given out of order.
      Alarm(99, ten + 120, ten + 120),
      // An alarm whose start is no time is left out.
      bbk_alarm_t{},
  };
  bbk_analysis_t* raw = nullptr;
  bbk_error_t error;
  ASSERT_EQ(bbk_analyze_samples(samples.data(), samples.size(), alarms.data(), alarms.size(),
                                nullptr, &raw, &error),
            BBK_OK)
      << error.message;
  const AnalysisPtr analysis(raw);

  struct Episode {
    int32_t type;
    const char* name;
    int64_t start, end, records;
  };
  const Episode expected[] = {
      {15, "over speed", ten + 5, ten + 25, 2},
      {15, "over speed", ten + 40, ten + 45, 1},
      {99, "type 99", ten + 120, ten + 120, 1},
      {7, "door", ten + 600, ten + 700, 2},
  };
  ASSERT_EQ(bbk_analysis_alarm_episode_count(analysis.get()), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    bbk_alarm_episode_t e;
    ASSERT_EQ(bbk_analysis_alarm_episode(analysis.get(), i, &e, nullptr), BBK_OK);
    EXPECT_EQ(e.type, expected[i].type);
    EXPECT_STREQ(e.name, expected[i].name);
    EXPECT_EQ(e.start.time_key_s, expected[i].start);
    EXPECT_EQ(e.end.time_key_s, expected[i].end);
    EXPECT_EQ(e.records, expected[i].records);
    EXPECT_EQ(e.start.position_valid, 1);
  }

  struct Tally {
    int32_t type;
    const char* name;
    int64_t count, episodes;
  };
  const Tally tallies[] = {{7, "door", 2, 1}, {15, "over speed", 3, 2}, {99, "type 99", 1, 1}};
  ASSERT_EQ(bbk_analysis_alarm_tally_count(analysis.get()), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    bbk_alarm_tally_t t;
    ASSERT_EQ(bbk_analysis_alarm_tally(analysis.get(), i, &t, nullptr), BBK_OK);
    EXPECT_EQ(t.day_index, 0);
    EXPECT_EQ(t.type, tallies[i].type);
    EXPECT_STREQ(t.name, tallies[i].name);
    EXPECT_EQ(t.count, tallies[i].count);
    EXPECT_EQ(t.episodes, tallies[i].episodes);
  }
  bbk_day_summary_t day;
  ASSERT_EQ(bbk_analysis_day(analysis.get(), 0, &day, nullptr), BBK_OK);
  EXPECT_EQ(day.alarm_count, 6);
}

// An alarm on a day without samples gets a day of its own, all no data.
TEST(AlarmEpisodes, TallyOnTheDayTheyStart) {
  const std::vector<bbk_status_t> samples = HalfMinuteSamples();
  const std::vector<bbk_alarm_t> alarms = {
      Alarm(17, kDayStart + 86400 * 2 + 60, kDayStart + 86400 * 2 + 90)};
  bbk_analysis_t* raw = nullptr;
  ASSERT_EQ(bbk_analyze_samples(samples.data(), samples.size(), alarms.data(), alarms.size(),
                                nullptr, &raw, nullptr),
            BBK_OK);
  const AnalysisPtr analysis(raw);
  ASSERT_EQ(bbk_analysis_day_count(analysis.get()), 2u);
  bbk_day_summary_t day;
  ASSERT_EQ(bbk_analysis_day(analysis.get(), 1, &day, nullptr), BBK_OK);
  EXPECT_EQ(day.day, 12);
  EXPECT_EQ(day.no_data_s, 86400);
  EXPECT_EQ(day.alarm_count, 1);
  EXPECT_EQ(day.records, 0);
  bbk_alarm_tally_t tally;
  ASSERT_EQ(bbk_analysis_alarm_tally(analysis.get(), 0, &tally, nullptr), BBK_OK);
  EXPECT_EQ(tally.day_index, 1);
  EXPECT_STREQ(tally.name, "ACC");
  bbk_alarm_episode_t episode;
  ASSERT_EQ(bbk_analysis_alarm_episode(analysis.get(), 0, &episode, nullptr), BBK_OK);
  // The nearest kept position is the day's last sample.
  EXPECT_EQ(episode.start.position_valid, 1);
}

}  // namespace
