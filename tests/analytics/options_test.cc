// The analyses' arguments, against the shared library: options out of
// range, NULL pointers and indexes past the end, each refused with
// BBK_EINVAL and nothing written to the out pointer.
#include <bbkconv/bbk.h>
#include <bbkconv/bbk_analytics.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>

namespace {

// Each case changes one field of otherwise default options and passes no samples and no alarms,
// input that TakesTheLimitsThemselves shows to be accepted. A refusal can therefore only come from
// the changed field.
TEST(AnalysisOptions, RefusesValuesOutOfRange) {
  struct Case {
    const char* field;  // named in the message
    std::function<void(bbk_analysis_options_t*)> change;
  };
  // NaN compares false with every number, so a check written only as "value < 0" would let it
  // through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Several values lie just past a limit: 86401 is one second more than a day, and 18 * 3600 + 1 =
  // 64801 one second more than the widest offset.
  const Case cases[] = {
      {"struct_size", [](bbk_analysis_options_t* o) { o->struct_size = sizeof(size_t); }},
      {"clean_positions", [](bbk_analysis_options_t* o) { o->clean_positions = 2; }},
      {"max_jump_speed_kmh", [](bbk_analysis_options_t* o) { o->max_jump_speed_kmh = 0.0; }},
      {"min_segment_m", [](bbk_analysis_options_t* o) { o->min_segment_m = -1.0; }},
      {"moving_speed_kmh", [nan](bbk_analysis_options_t* o) { o->moving_speed_kmh = nan; }},
      {"min_trip_duration_s", [](bbk_analysis_options_t* o) { o->min_trip_duration_s = -1; }},
      {"min_trip_distance_m", [](bbk_analysis_options_t* o) { o->min_trip_distance_m = HUGE_VAL; }},
      {"min_stop_duration_s", [](bbk_analysis_options_t* o) { o->min_stop_duration_s = 86401; }},
      {"max_gap_s", [](bbk_analysis_options_t* o) { o->max_gap_s = -5; }},
      {"min_idle_s", [](bbk_analysis_options_t* o) { o->min_idle_s = 1 << 30; }},
      {"max_idle_gap_s", [](bbk_analysis_options_t* o) { o->max_idle_gap_s = -1; }},
      {"max_sample_interval_s", [](bbk_analysis_options_t* o) { o->max_sample_interval_s = -1; }},
      {"clock_utc_offset_s",
       [](bbk_analysis_options_t* o) { o->clock_utc_offset_s = 18 * 3600 + 1; }},
      {"day_utc_offset_s", [](bbk_analysis_options_t* o) { o->day_utc_offset_s = -18 * 3600 - 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Made anew in each round, so that one case's bad value does not carry over into the next.
    bbk_analysis_options_t options = BBK_ANALYSIS_OPTIONS_INIT;
    c.change(&options);
    bbk_analysis_t* analysis = nullptr;
    bbk_error_t error;
    EXPECT_EQ(bbk_analyze_samples(nullptr, 0, nullptr, 0, &options, &analysis, &error), BBK_EINVAL);
    EXPECT_EQ(analysis, nullptr);
    // The code alone would not tell which check refused the call; the field's name in the message
    // does.
    EXPECT_NE(std::string(error.message).find(c.field), std::string::npos) << error.message;
  }
}

// The limits are inclusive: a day of 86400 s, offsets of 64800 s either way, and zero for a
// duration or a speed.
TEST(AnalysisOptions, TakesTheLimitsThemselves) {
  bbk_analysis_options_t options = BBK_ANALYSIS_OPTIONS_INIT;
  options.min_trip_duration_s = 0;
  options.max_sample_interval_s = 86400;
  options.clock_utc_offset_s = 18 * 3600;
  options.day_utc_offset_s = -18 * 3600;
  options.moving_speed_kmh = 0.0;
  bbk_analysis_t* analysis = nullptr;
  ASSERT_EQ(bbk_analyze_samples(nullptr, 0, nullptr, 0, &options, &analysis, nullptr), BBK_OK);
  bbk_analysis_free(analysis);
}

TEST(AnalysisArguments, RefusesNullsAndIndexesPastTheEnd) {
  bbk_status_t sample{};
  // The address serves only as a marker and is never read through. A refused call that wrote
  // anything, even NULL, would show in the comparison after the four calls.
  bbk_analysis_t* analysis = reinterpret_cast<bbk_analysis_t*>(&sample);  // must stay as is
  bbk_error_t error;
  EXPECT_EQ(bbk_analyze_samples(nullptr, 1, nullptr, 0, nullptr, &analysis, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_analyze_samples(&sample, 1, nullptr, 1, nullptr, &analysis, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_analyze_samples(&sample, 1, nullptr, 0, nullptr, nullptr, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_analyze_file(nullptr, nullptr, &analysis, &error), BBK_EINVAL);
  EXPECT_EQ(analysis, reinterpret_cast<bbk_analysis_t*>(&sample));

  // From here on the pointer holds a real analysis, which has to be freed. NULL options are
  // accepted, unlike a NULL array with a count of 1.
  analysis = nullptr;
  ASSERT_EQ(bbk_analyze_samples(&sample, 1, nullptr, 0, nullptr, &analysis, &error), BBK_OK);
  // A success also resets the error, which still held BBK_EINVAL from the calls before.
  EXPECT_EQ(error.code, BBK_OK);
  ASSERT_EQ(bbk_analysis_point_count(analysis), 1u);
  bbk_analysis_point_t point;
  // With one point, index 1 is the first past the end.
  EXPECT_EQ(bbk_analysis_point(analysis, 1, &point, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_analysis_point(analysis, 0, nullptr, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_analysis_point(nullptr, 0, &point, &error), BBK_EINVAL);
  bbk_trip_t trip;
  // One sample makes no trip, so even index 0 is past the end.
  EXPECT_EQ(bbk_analysis_trip(analysis, 0, &trip, &error), BBK_EINVAL);
  // The one sample has no time: it is dropped whole and lies on no day.
  ASSERT_EQ(bbk_analysis_point(analysis, 0, &point, &error), BBK_OK);
  // A dropped sample keeps its point, with the reason in it; that is why the point count above is
  // 1.
  EXPECT_EQ(point.drop_reason, BBK_DROP_DUPLICATE);
  EXPECT_EQ(bbk_analysis_day_count(analysis), 0u);
  bbk_analysis_free(analysis);

  // A NULL analysis counts as empty, gives a time back unchanged and may be freed.
  EXPECT_EQ(bbk_analysis_trip_count(nullptr), 0u);
  EXPECT_EQ(bbk_analysis_utc_seconds(nullptr, 42), 42);
  bbk_analysis_free(nullptr);
}

}  // namespace
