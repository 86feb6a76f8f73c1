// The analyses through include/bbkconv/bbk_analytics.h, against the shared
// library: generated days whose trips, idling, distances and per-day time
// accounting are known from their plan.
#include <bbkconv/bbk.h>
#include <bbkconv/bbk_analytics.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/analytics/day_builder.h"

namespace {

using bbkconv_test::BuildDay;
using bbkconv_test::BuiltDay;
using bbkconv_test::DayPlan;
using bbkconv_test::Drive;
using bbkconv_test::Duplicate;
using bbkconv_test::Gap;
using bbkconv_test::Jump;
using bbkconv_test::NoFix;
using bbkconv_test::Segment;
using bbkconv_test::Stand;
using bbkconv_test::ZeroFix;

constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;
// Half a percent: a planned 20 minutes at 50 km/h comes to about 16.7 km, which leaves 83 m either
// way.
constexpr double kDistanceTolerance = 0.005;  // of the truth

struct AnalysisFree {
  void operator()(bbk_analysis_t* a) const { bbk_analysis_free(a); }
};
using AnalysisPtr = std::unique_ptr<bbk_analysis_t, AnalysisFree>;

// EXPECT_EQ records a refusal and goes on, so the result can be empty; a caller has to ASSERT_TRUE
// on it before reading.
AnalysisPtr Analyze(const std::vector<bbk_status_t>& samples,
                    const bbk_analysis_options_t* options = nullptr) {
  bbk_analysis_t* analysis = nullptr;
  bbk_error_t error;
  EXPECT_EQ(
      bbk_analyze_samples(samples.data(), samples.size(), nullptr, 0, options, &analysis, &error),
      BBK_OK)
      << error.message;
  return AnalysisPtr(analysis);
}

// Reads a whole list out of the C interface, where a list has one function for its length and one
// that fills an item by index. Item is deduced from the type of get.
template <typename Item>
std::vector<Item> Items(const bbk_analysis_t* a, size_t (*count)(const bbk_analysis_t*),
                        int (*get)(const bbk_analysis_t*, size_t, Item*, bbk_error_t*)) {
  std::vector<Item> items(count(a));
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(get(a, i, &items[i], nullptr), BBK_OK);
  return items;
}

std::vector<bbk_trip_t> Trips(const bbk_analysis_t* a) {
  return Items(a, bbk_analysis_trip_count, bbk_analysis_trip);
}
std::vector<bbk_stop_t> Stops(const bbk_analysis_t* a) {
  return Items(a, bbk_analysis_stop_count, bbk_analysis_stop);
}
std::vector<bbk_day_summary_t> Days(const bbk_analysis_t* a) {
  return Items(a, bbk_analysis_day_count, bbk_analysis_day);
}
std::vector<bbk_analysis_point_t> Points(const bbk_analysis_t* a) {
  return Items(a, bbk_analysis_point_count, bbk_analysis_point);
}

bbk_time_t At(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute) {
  bbk_time_t t{};
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  return t;
}

struct DayCase {
  const char* name;
  DayPlan plan;
  size_t stops;         // the stops the analysis finds
  bool last_truncated;  // the last trip is still open at the end
  bbk_drop_counts_t dropped;
};

// Leaves step_s at its default, so these plans have one sample a second and a stand of 10 minutes
// makes 600 samples.
DayPlan Plan(bbk_time_t start, std::vector<Segment> segments, bool ignition = true) {
  DayPlan plan;
  plan.start = start;
  plan.carries_ignition = ignition;
  plan.segments = std::move(segments);
  return plan;
}

// Tests below pick cases by index, 0 for the working day and 1 for the GPS faults, so a new case
// belongs at the end.
const std::vector<DayCase>& DayCases() {
  // Lengths sit on a chosen side of the limits. In the third case stands of 60 and 200 s fall
  // short of the 300 s stop time, and 20 s at 10 km/h is about 56 m, under the 500 m that start a
  // trip, so two trips and two stops remain. The gap case has 3700 s against 3600, and the gap
  // itself makes no stop. The midnight case drives from 23:40, 20 minutes on one day and 40 on the
  // next.
  static const std::vector<DayCase> cases = {
      {"four trips, three stops between them, a two-hour gap",
       Plan(At(2026, 3, 10, 6, 0),
            {Stand(30 * kMinute, false), Drive(20 * kMinute, 50, 90), Stand(10 * kMinute, true),
             Drive(15 * kMinute, 60, 0), Stand(45 * kMinute, false), Drive(25 * kMinute, 40, 180),
             Stand(20 * kMinute, false), Gap(2 * kHour), Stand(10 * kMinute, false),
             Drive(30 * kMinute, 70, 270), Stand(15 * kMinute, false)}),
       5,
       false,
       {}},
      {"GPS faults inside a trip",
       Plan(At(2026, 3, 10, 8, 0),
            {Stand(5 * kMinute, false), Drive(10 * kMinute, 50, 45), Jump(),
             Drive(5 * kMinute, 50, 45), ZeroFix(), Drive(5 * kMinute, 50, 45), NoFix(),
             Drive(5 * kMinute, 50, 45), Duplicate(), Drive(5 * kMinute, 50, 45),
             Stand(10 * kMinute, false)}),
       2,
       false,
       {1, 1, 1, 1}},
      {"short flips split neither a trip nor a stop",
       Plan(At(2026, 3, 10, 9, 0),
            {Drive(10 * kMinute, 50, 0), Stand(kMinute, true), Drive(10 * kMinute, 50, 0),
             Stand(200, true), Drive(10 * kMinute, 50, 0), Stand(10 * kMinute, false),
             Drive(20, 10, 90), Stand(10 * kMinute, false), Drive(10 * kMinute, 30, 180),
             Stand(10 * kMinute, false)}),
       2,
       false,
       {}},
      {"a gap ends a trip",
       Plan(At(2026, 3, 10, 10, 0), {Drive(20 * kMinute, 50, 90), Gap(kHour + 100),
                                     Drive(20 * kMinute, 50, 90), Stand(10 * kMinute, false)}),
       1,
       false,
       {}},
      {"the ignition turned off ends a trip at once",
       Plan(At(2026, 3, 10, 11, 0), {Drive(20 * kMinute, 50, 90), Stand(2 * kMinute, false),
                                     Drive(20 * kMinute, 50, 270), Stand(10 * kMinute, false)}),
       2,
       false,
       {}},
      {"a trip open at the end of the data",
       Plan(At(2026, 3, 10, 12, 0), {Stand(5 * kMinute, false), Drive(30 * kMinute, 50, 0)}),
       1,
       true,
       {}},
      {"no ignition bits: stops by stillness alone",
       Plan(At(2026, 3, 10, 13, 0),
            {Drive(20 * kMinute, 50, 90), Stand(10 * kMinute, true), Drive(20 * kMinute, 50, 90),
             Stand(10 * kMinute, true)},
            false),
       2,
       false,
       {}},
      {"a trip over midnight",
       Plan(At(2026, 3, 10, 23, 30), {Stand(10 * kMinute, false), Drive(60 * kMinute, 50, 90),
                                      Stand(10 * kMinute, true), Stand(10 * kMinute, false)}),
       2,
       false,
       {}},
  };
  return cases;
}

void ExpectNear(double actual, double truth, const char* what) {
  // The floor of one metre is for small truths: half a percent of 0 would demand exact equality.
  EXPECT_NEAR(actual, truth, std::max(1.0, truth * kDistanceTolerance)) << what;
}

// Times are whole seconds taken from samples, so they must match exactly. Distances come from
// positions in the analysis and from speed in the truth, so they need the tolerance.
TEST(Analysis, FindsThePlannedTrips) {
  for (const DayCase& c : DayCases()) {
    SCOPED_TRACE(c.name);
    const BuiltDay day = BuildDay(c.plan);
    const AnalysisPtr analysis = Analyze(day.samples);
    ASSERT_TRUE(analysis);
    const std::vector<bbk_trip_t> trips = Trips(analysis.get());
    ASSERT_EQ(trips.size(), day.trips.size());
    for (size_t i = 0; i < trips.size(); ++i) {
      SCOPED_TRACE("trip " + std::to_string(i));
      EXPECT_EQ(trips[i].start.time_key_s, day.trips[i].start_key);
      EXPECT_EQ(trips[i].end.time_key_s, day.trips[i].end_key);
      EXPECT_EQ(trips[i].duration_s, day.trips[i].end_key - day.trips[i].start_key);
      ExpectNear(trips[i].distance_m, day.trips[i].distance_m, "distance");
      EXPECT_EQ(trips[i].idle_s, day.trips[i].idle_s);
      // An open end concerns the last trip alone; every earlier one must report 0 even in a case
      // marked last_truncated.
      EXPECT_EQ(trips[i].truncated, c.last_truncated && i + 1 == trips.size() ? 1 : 0);
      EXPECT_EQ(trips[i].start.position_valid, 1);
      // The average is taken over the moving time, without the idling. The first trip of case 0
      // spans 1199 s from the first to the last of its 1200 samples, has no idling and covers
      // about 16,653 m, which gives 50 km/h. The check uses the analysis's own distance, so 1e-9
      // is enough.
      const double moving_h = (trips[i].duration_s - trips[i].idle_s) / 3600.0;
      EXPECT_NEAR(trips[i].avg_speed_kmh, trips[i].distance_m / 1000.0 / moving_h, 1e-9);
    }
    // BuiltDay holds no stops, so their number is counted by hand in the table.
    EXPECT_EQ(Stops(analysis.get()).size(), c.stops);
  }
}

TEST(Analysis, AccountsEachDayAsPlanned) {
  for (const DayCase& c : DayCases()) {
    SCOPED_TRACE(c.name);
    const BuiltDay day = BuildDay(c.plan);
    const AnalysisPtr analysis = Analyze(day.samples);
    ASSERT_TRUE(analysis);
    const std::vector<bbk_day_summary_t> days = Days(analysis.get());
    ASSERT_EQ(days.size(), day.days.size());
    int64_t idle_s = 0;
    bbk_drop_counts_t dropped{};
    for (size_t d = 0; d < days.size(); ++d) {
      SCOPED_TRACE("day " + std::to_string(d));
      const bbk_day_summary_t& s = days[d];
      EXPECT_EQ(s.start_key_s, day.days[d].start_key);
      EXPECT_EQ(s.length_s, 86400);
      EXPECT_EQ(s.driving_s, day.days[d].driving_s);
      EXPECT_EQ(s.idle_s, day.days[d].idle_s);
      EXPECT_EQ(s.parked_s, day.days[d].parked_s);
      EXPECT_EQ(s.no_data_s, day.days[d].no_data_s);
      // The four classes have to fill the day with no second counted twice or left out; the time
      // before the first sample and after the last is no data.
      EXPECT_EQ(s.driving_s + s.idle_s + s.parked_s + s.no_data_s, s.length_s);
      ExpectNear(s.distance_m, day.days[d].distance_m, "day distance");
      EXPECT_EQ(s.records, day.days[d].records);
      EXPECT_EQ(s.ignition_known, c.plan.carries_ignition ? 1 : 0);
      idle_s += s.idle_s;
      dropped.no_fix += s.dropped.no_fix;
      dropped.zero += s.dropped.zero;
      dropped.duplicate += s.dropped.duplicate;
      dropped.jump += s.dropped.jump;
    }
    // The builder adds up this total before it cuts intervals at midnight, so a match shows that
    // the split loses nothing.
    EXPECT_EQ(idle_s, day.idle_s);
    EXPECT_EQ(dropped.no_fix, c.dropped.no_fix);
    EXPECT_EQ(dropped.zero, c.dropped.zero);
    EXPECT_EQ(dropped.duplicate, c.dropped.duplicate);
    EXPECT_EQ(dropped.jump, c.dropped.jump);
  }
}

// The working day of the first case in detail: the stops between the trips,
// the ten minutes of idling, and the points tied to both.
TEST(Analysis, PlacesStopsBetweenTrips) {
  const BuiltDay day = BuildDay(DayCases()[0].plan);
  const AnalysisPtr analysis = Analyze(day.samples);
  ASSERT_TRUE(analysis);
  const std::vector<bbk_trip_t> trips = Trips(analysis.get());
  const std::vector<bbk_stop_t> stops = Stops(analysis.get());
  ASSERT_EQ(trips.size(), 4u);
  ASSERT_EQ(stops.size(), 5u);
  // Stops run from the end of the trip before to the start of the trip after.
  for (size_t i = 0; i < trips.size(); ++i) {
    // The plan begins and ends with a stand, so stop i comes before trip i and stop i + 1 after
    // it; that is why there is one stop more than trips.
    EXPECT_EQ(stops[i].end.time_key_s, trips[i].start.time_key_s);
    EXPECT_EQ(stops[i + 1].start.time_key_s, trips[i].end.time_key_s);
    EXPECT_EQ(stops[i].ignition_known, 1);
  }
  // The first trip's last drive sample lies one second before the first standing sample. Idling
  // counts from the latter to the next trip's first sample, 600 s, while the stop begins a second
  // sooner and lasts 601 s.
  EXPECT_EQ(stops[1].idle_s, 10 * kMinute);
  EXPECT_EQ(stops[1].ignition_on_s, 10 * kMinute + 1);  // and the trip's last second
  EXPECT_EQ(stops[2].idle_s, 0);
  // The third stop holds the gap: its time is no data, not parking.
  EXPECT_EQ(stops[3].duration_s, 20 * kMinute + 2 * kHour + 10 * kMinute);
  const std::vector<bbk_analysis_point_t> points = Points(analysis.get());
  ASSERT_EQ(points.size(), day.samples.size());
  for (size_t t = 0; t < trips.size(); ++t) {
    EXPECT_EQ(points[trips[t].first_sample].trip_index, static_cast<int32_t>(t));
    EXPECT_EQ(points[trips[t].last_sample].trip_index, static_cast<int32_t>(t));
    // Adding one stays inside the list because standing samples follow every trip of this plan.
    EXPECT_EQ(points[trips[t].last_sample + 1].stop_index, static_cast<int32_t>(t + 1));
    EXPECT_EQ(points[trips[t].first_sample].moving, 1);
  }
  // The four trips come to about 83.3 km, so the tolerance is some 416 m. That covers the one
  // second of driving after each trip's last sample, about 61 m in all, which the truth leaves
  // out.
  ExpectNear(points.back().distance_m,
             day.trips[0].distance_m + day.trips[1].distance_m + day.trips[2].distance_m +
                 day.trips[3].distance_m,
             "cumulative distance");
}

// Cleaning positions up is what keeps a jump out of the distance.
TEST(Analysis, RawPositionsKeepEveryFix) {
  const BuiltDay day = BuildDay(DayCases()[1].plan);
  bbk_analysis_options_t options = BBK_ANALYSIS_OPTIONS_INIT;
  options.clean_positions = 0;
  const AnalysisPtr analysis = Analyze(day.samples, &options);
  ASSERT_TRUE(analysis);
  const std::vector<bbk_trip_t> trips = Trips(analysis.get());
  ASSERT_EQ(trips.size(), 1u);
  // Out to the jump and back, out to 0,0 and back.
  EXPECT_GT(trips[0].distance_m, day.trips[0].distance_m + 2 * 55000.0);
  const std::vector<bbk_day_summary_t> days = Days(analysis.get());
  ASSERT_EQ(days.size(), 1u);
  // With cleaning off, fixes that are merely implausible are kept, so they no longer count as
  // dropped. A sample without a fix has no position to keep, and a duplicate has no time of its
  // own, so those two still count.
  EXPECT_EQ(days[0].dropped.jump, 0);
  EXPECT_EQ(days[0].dropped.zero, 0);
  EXPECT_EQ(days[0].dropped.no_fix, 1);
  EXPECT_EQ(days[0].dropped.duplicate, 1);
}

// While standing, a position that wanders by less than min_segment_m adds
// nothing; the same wander while driving would.
TEST(Analysis, FreezesThePositionWhileStill) {
  DayPlan plan = DayCases()[0].plan;
  BuiltDay day = BuildDay(plan);
  // Has to run before the loop below, which changes the same samples in place.
  const AnalysisPtr clean = Analyze(day.samples);
  for (size_t i = 0; i < day.samples.size(); ++i) {
    bbk_status_t& s = day.samples[i];
    // Stand sets the speed to exactly 0.0, so the comparison finds the standing samples. Even and
    // odd ones shift opposite ways, which puts neighbours 2.2 m apart; over the plan's 7800
    // standing samples that would add about 17 km if it counted.
    if (s.speed_kmh == 0.0) s.latitude_deg += (i % 2 == 0 ? 1 : -1) * 1e-5;  // 1.1 m
  }
  const AnalysisPtr wandering = Analyze(day.samples);
  ASSERT_TRUE(clean && wandering);
  const std::vector<bbk_analysis_point_t> a = Points(clean.get());
  const std::vector<bbk_analysis_point_t> b = Points(wandering.get());
  EXPECT_NEAR(b.back().distance_m, a.back().distance_m, 10.0);
}

TEST(Analysis, EmptyInputGivesNothing) {
  // An empty vector may hand over a null pointer with length 0; this has to give an analysis
  // without content, not an error.
  const AnalysisPtr analysis = Analyze({});
  ASSERT_TRUE(analysis);
  EXPECT_EQ(bbk_analysis_trip_count(analysis.get()), 0u);
  EXPECT_EQ(bbk_analysis_stop_count(analysis.get()), 0u);
  EXPECT_EQ(bbk_analysis_day_count(analysis.get()), 0u);
  EXPECT_EQ(bbk_analysis_point_count(analysis.get()), 0u);
}

}  // namespace
