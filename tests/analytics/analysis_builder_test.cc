// The analysis builder through include/bbkconv/bbk_analytics.h: samples and
// alarms handed over in parts give the analysis of the whole arrays.
#include <bbkconv/bbk.h>
#include <bbkconv/bbk_analytics.h>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/analytics/day_builder.h"

namespace {

using bbkconv_test::BuildDay;
using bbkconv_test::BuiltDay;
using bbkconv_test::DayPlan;
using bbkconv_test::Drive;
using bbkconv_test::Gap;
using bbkconv_test::Jump;
using bbkconv_test::NoFix;
using bbkconv_test::Stand;
using bbkconv_test::TimeOfKey;

constexpr int64_t kMinute = 60;

// Owning the handle this way frees it even when a failed ASSERT returns from the test early.
struct AnalysisFree {
  void operator()(bbk_analysis_t* a) const { bbk_analysis_free(a); }
};
using AnalysisPtr = std::unique_ptr<bbk_analysis_t, AnalysisFree>;
struct BuilderFree {
  void operator()(bbk_analysis_builder_t* b) const { bbk_analysis_builder_free(b); }
};
using BuilderPtr = std::unique_ptr<bbk_analysis_builder_t, BuilderFree>;

// Two trips with a jump, a sample without a fix and a gap; bus odometer
// readings; input 2 named on one sample only, and alarms of it and of
// over-speed.
struct Day {
  std::vector<bbk_status_t> samples;
  std::vector<bbk_alarm_t> alarms;
};

Day MakeDay() {
  DayPlan plan;
  plan.start = TimeOfKey(1773122400);  // 2026-03-10 06:00:00
  plan.step_s = 5;
  plan.odometer_start = 48000;
  plan.segments = {Stand(10 * kMinute, false),
                   Drive(20 * kMinute, 50, 90),
                   Jump(),
                   Stand(10 * kMinute, true),
                   Drive(15 * kMinute, 60, 0),
                   NoFix(),
                   Gap(7200),
                   Stand(20 * kMinute, false)};
  Day day;
  day.samples = BuildDay(plan).samples;
  // Index 1 is input 2. The position matters to the parts test, which cuts right after sample 300.
  std::strcpy(day.samples[300].input_names[1], "door");
  // Type 6 is input 2 (input number plus 4) and 15 is over-speed. Both alarms share one start and
  // end, so their episodes tie on time.
  for (const int type : {6, 15}) {
    bbk_alarm_t alarm{};
    alarm.type = type;
    alarm.start = day.samples[200].time;
    alarm.end = day.samples[260].time;
    day.alarms.push_back(alarm);
  }
  return day;
}

// Collects one kind of result through its count and get functions; Item is deduced from the
// getter. The vector zeroes its elements first, so bytes a getter leaves alone compare equal
// later.
template <typename Item>
std::vector<Item> Items(const bbk_analysis_t* a, size_t (*count)(const bbk_analysis_t*),
                        int (*get)(const bbk_analysis_t*, size_t, Item*, bbk_error_t*)) {
  std::vector<Item> items(count(a));
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(get(a, i, &items[i], nullptr), BBK_OK);
  return items;
}

// Compares raw bytes, which covers padding, the tails of name buffers and the exact bits of
// floating-point fields: a merely close number fails. A new field in a result struct is covered
// without a change here. The size check returns first on a mismatch, which keeps b[i] in range.
template <typename Item>
void ExpectSameBytes(const std::vector<Item>& a, const std::vector<Item>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(Item)), 0) << "item " << i;
  }
}

TEST(AnalysisBuilder, PartsGiveTheAnalysisOfTheWhole) {
  const Day day = MakeDay();
  bbk_analysis_options_t options = BBK_ANALYSIS_OPTIONS_INIT;
  // A non-zero offset, so that the last check can tell whether the options given at opening
  // reached the finished analysis.
  options.clock_utc_offset_s = 3600;
  bbk_analysis_t* made = nullptr;
  ASSERT_EQ(bbk_analyze_samples(day.samples.data(), day.samples.size(), day.alarms.data(),
                                day.alarms.size(), &options, &made, nullptr),
            BBK_OK);
  // Takes ownership before made is reused for the builder's result.
  const AnalysisPtr whole(made);

  bbk_analysis_builder_t* opened = nullptr;
  ASSERT_EQ(bbk_analysis_builder_open(&options, &opened, nullptr), BBK_OK);
  const BuilderPtr builder(opened);
  // Uneven parts, an alarm with the first and one alone, an empty part.
  const size_t cuts[] = {0, 1, 8, 8, 301, day.samples.size()};
  // Neighbouring cuts bound a part: [0,1), [1,8), [8,8), [8,301) and [301,end).
  for (size_t k = 0; k + 1 < std::size(cuts); ++k) {
    // The input 2 alarm comes with the first sample and the over-speed alarm with the empty part.
    // Both thus arrive before the samples of their own time, and before sample 300, which names
    // the input.
    const size_t alarms = k == 0 ? 1 : k == 2 ? 1 : 0;
    const bbk_alarm_t* first_alarm = k == 0 ? &day.alarms[0] : &day.alarms[1];
    ASSERT_EQ(
        bbk_analysis_builder_add(builder.get(), day.samples.data() + cuts[k], cuts[k + 1] - cuts[k],
                                 alarms > 0 ? first_alarm : nullptr, alarms, nullptr),
        BBK_OK);
  }
  ASSERT_EQ(bbk_analysis_builder_finish(builder.get(), &made, nullptr), BBK_OK);
  const AnalysisPtr parts(made);

  // Guards against a comparison of empty lists, which would pass without showing anything.
  ASSERT_GE(bbk_analysis_trip_count(whole.get()), 2u);
  ExpectSameBytes(Items(parts.get(), bbk_analysis_trip_count, bbk_analysis_trip),
                  Items(whole.get(), bbk_analysis_trip_count, bbk_analysis_trip));
  ExpectSameBytes(Items(parts.get(), bbk_analysis_stop_count, bbk_analysis_stop),
                  Items(whole.get(), bbk_analysis_stop_count, bbk_analysis_stop));
  ExpectSameBytes(Items(parts.get(), bbk_analysis_day_count, bbk_analysis_day),
                  Items(whole.get(), bbk_analysis_day_count, bbk_analysis_day));
  ExpectSameBytes(Items(parts.get(), bbk_analysis_point_count, bbk_analysis_point),
                  Items(whole.get(), bbk_analysis_point_count, bbk_analysis_point));
  const auto episodes =
      Items(parts.get(), bbk_analysis_alarm_episode_count, bbk_analysis_alarm_episode);
  ASSERT_EQ(episodes.size(), 2u);
  // The name can be found only if it is looked up after the later parts are in, not when the alarm
  // is added. It also pins the order of the tie: type 6 comes before type 15.
  EXPECT_STREQ(episodes[0].name, "door") << "input 2's name, from the one sample that has it";
  // 7200 on the recorder's clock, less the offset of 3600, is 3600 in UTC.
  EXPECT_EQ(bbk_analysis_utc_seconds(parts.get(), 7200), 3600);
}

TEST(AnalysisBuilder, RefusesWhatItCannotTake) {
  const Day day = MakeDay();
  bbk_analysis_options_t bad = BBK_ANALYSIS_OPTIONS_INIT;
  // One negative threshold is enough to have the whole set of options refused, with no builder
  // handed out.
  bad.moving_speed_kmh = -1;
  bbk_analysis_builder_t* opened = nullptr;
  bbk_error_t error;
  EXPECT_EQ(bbk_analysis_builder_open(&bad, &opened, &error), BBK_EINVAL);
  EXPECT_EQ(opened, nullptr);
  // Null options are accepted, as the next open shows, so the refusal here is about the missing
  // place for the result.
  EXPECT_EQ(bbk_analysis_builder_open(nullptr, nullptr, &error), BBK_EINVAL);

  ASSERT_EQ(bbk_analysis_builder_open(nullptr, &opened, nullptr), BBK_OK);
  const BuilderPtr builder(opened);
  // A null array is refused when its count is not 0, for samples and alarms alike; the parts test
  // passes null alarms with a count of 0 and succeeds.
  EXPECT_EQ(bbk_analysis_builder_add(builder.get(), nullptr, 1, nullptr, 0, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_analysis_builder_add(builder.get(), nullptr, 0, nullptr, 1, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_analysis_builder_add(nullptr, day.samples.data(), 1, nullptr, 0, &error),
            BBK_EINVAL);
  // The builder must still work after the refused calls, and the point count below shows that they
  // added nothing to it.
  ASSERT_EQ(bbk_analysis_builder_add(builder.get(), day.samples.data(), day.samples.size(), nullptr,
                                     0, nullptr),
            BBK_OK);
  bbk_analysis_t* made = nullptr;
  // A finish refused for its null result does not use the builder up: the next one succeeds.
  EXPECT_EQ(bbk_analysis_builder_finish(builder.get(), nullptr, &error), BBK_EINVAL);
  ASSERT_EQ(bbk_analysis_builder_finish(builder.get(), &made, nullptr), BBK_OK);
  const AnalysisPtr analysis(made);
  EXPECT_EQ(bbk_analysis_point_count(analysis.get()), day.samples.size());
  // Finished, it takes nothing more.
  EXPECT_EQ(bbk_analysis_builder_add(builder.get(), day.samples.data(), 1, nullptr, 0, &error),
            BBK_EINVAL);
  EXPECT_EQ(bbk_analysis_builder_finish(builder.get(), &made, &error), BBK_EINVAL);
  // Freeing null must do nothing, as with free().
  bbk_analysis_builder_free(nullptr);
}

}  // namespace
