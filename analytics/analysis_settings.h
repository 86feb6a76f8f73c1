// The thresholds of one analysis, taken from the host's options once and
// checked, so that the steps below read plain values.
#ifndef BBKCONV_ANALYTICS_ANALYSIS_SETTINGS_H_
#define BBKCONV_ANALYTICS_ANALYSIS_SETTINGS_H_

#include <cstdint>
#include <string>

#include "bbkconv/bbk_analytics.h"

namespace bbkconv {

// The longest duration threshold, and the largest offset from UTC, in
// seconds: one day, and 18 hours either way.
constexpr int32_t kMaxThresholdSeconds = 86400;
constexpr int32_t kMaxUtcOffsetSeconds = 18 * 3600;

struct AnalysisSettings {
  bool clean_positions = true;
  double max_jump_speed_kmh = 250.0;
  double min_segment_m = 5.0;
  double moving_speed_kmh = 5.0;
  int32_t min_trip_duration_s = 300;
  double min_trip_distance_m = 500.0;
  int32_t min_stop_duration_s = 300;
  int32_t max_gap_s = 3600;
  int32_t min_idle_s = 60;
  int32_t max_idle_gap_s = 300;
  int32_t max_sample_interval_s = 300;
  int32_t clock_utc_offset_s = 0;
  bool named_zone = false;
  std::string day_time_zone;  // when named_zone
  int32_t day_utc_offset_s = 0;
};

// Copies options (null: the defaults) into *out. False, with *problem naming
// the field, when struct_size is too small or a value is out of range:
// a flag other than 0 and 1, a negative or non-finite threshold, a jump speed
// of 0, a duration above kMaxThresholdSeconds, an offset beyond
// kMaxUtcOffsetSeconds. The zone name is copied, not resolved.
bool TakeAnalysisOptions(const bbk_analysis_options_t* options, AnalysisSettings* out,
                         std::string* problem);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_ANALYSIS_SETTINGS_H_
