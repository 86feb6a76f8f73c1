/*
 * Checks the host's options and copies them into plain settings. Everything is gathered in a local
 * AnalysisSettings and assigned to *out only on success, so a refused call leaves the caller's
 * settings as they were. Null options skip the checks and yield the defaults.
 */
#include "analytics/analysis_settings.h"

#include <cmath>
#include <cstddef>

namespace bbkconv {
namespace {

// Options of an older, shorter layout are refused: every field through the
// zone settings is needed.
constexpr size_t kMinOptionsSize = offsetof(bbk_analysis_options_t, reserved_int);

// The finite test refuses NaN and infinity, which would otherwise spoil later comparisons; zero is
// accepted.
bool IsDistance(double value) { return std::isfinite(value) && value >= 0.0; }
// The range is 0 to 86400, both ends included.
bool IsDuration(int32_t value) { return value >= 0 && value <= kMaxThresholdSeconds; }
// Accepts -64800 to 64800 seconds, both ends included.
bool IsUtcOffset(int32_t value) {
  return value >= -kMaxUtcOffsetSeconds && value <= kMaxUtcOffsetSeconds;
}

// Checks one field; on failure names it in *problem.
bool Check(bool ok, const char* field, std::string* problem) {
  // The message is written only on failure, so *problem stays untouched while checks pass.
  if (!ok) *problem = std::string("options->") + field + " is out of range";
  return ok;
}

}  // namespace

bool TakeAnalysisOptions(const bbk_analysis_options_t* options, AnalysisSettings* out,
                         std::string* problem) {
  AnalysisSettings settings;
  if (options == nullptr) {
    *out = settings;
    return true;
  }
  // The size is tested before other fields are read, because a shorter structure would end before
  // some of them.
  if (options->struct_size < kMinOptionsSize) {
    *problem = "options->struct_size is too small";
    return false;
  }
  const bbk_analysis_options_t& o = *options;
  // The && chain stops at the first failure, so *problem names the earliest bad field in this
  // order. The jump speed alone must be above zero, since IsDistance also lets 0 through. The day
  // offset is checked even when a zone name is given.
  const bool ok =
      Check(o.clean_positions == 0 || o.clean_positions == 1, "clean_positions", problem) &&
      Check(IsDistance(o.max_jump_speed_kmh) && o.max_jump_speed_kmh > 0.0, "max_jump_speed_kmh",
            problem) &&
      Check(IsDistance(o.min_segment_m), "min_segment_m", problem) &&
      Check(IsDistance(o.moving_speed_kmh), "moving_speed_kmh", problem) &&
      Check(IsDuration(o.min_trip_duration_s), "min_trip_duration_s", problem) &&
      Check(IsDistance(o.min_trip_distance_m), "min_trip_distance_m", problem) &&
      Check(IsDuration(o.min_stop_duration_s), "min_stop_duration_s", problem) &&
      Check(IsDuration(o.max_gap_s), "max_gap_s", problem) &&
      Check(IsDuration(o.min_idle_s), "min_idle_s", problem) &&
      Check(IsDuration(o.max_idle_gap_s), "max_idle_gap_s", problem) &&
      Check(IsDuration(o.max_sample_interval_s), "max_sample_interval_s", problem) &&
      Check(IsUtcOffset(o.clock_utc_offset_s), "clock_utc_offset_s", problem) &&
      Check(IsUtcOffset(o.day_utc_offset_s), "day_utc_offset_s", problem);
  if (!ok) return false;
  // The check above allowed only 0 and 1, so this comparison loses nothing.
  settings.clean_positions = o.clean_positions == 1;
  settings.max_jump_speed_kmh = o.max_jump_speed_kmh;
  settings.min_segment_m = o.min_segment_m;
  settings.moving_speed_kmh = o.moving_speed_kmh;
  settings.min_trip_duration_s = o.min_trip_duration_s;
  settings.min_trip_distance_m = o.min_trip_distance_m;
  settings.min_stop_duration_s = o.min_stop_duration_s;
  settings.max_gap_s = o.max_gap_s;
  settings.min_idle_s = o.min_idle_s;
  settings.max_idle_gap_s = o.max_idle_gap_s;
  settings.max_sample_interval_s = o.max_sample_interval_s;
  settings.clock_utc_offset_s = o.clock_utc_offset_s;
  // A null name selects the fixed day offset. The pointer is tested before the copy because a
  // std::string cannot be built from null.
  settings.named_zone = o.day_time_zone != nullptr;
  // Copying the text means the settings do not depend on the host's buffer after this call.
  if (settings.named_zone) settings.day_time_zone = o.day_time_zone;
  settings.day_utc_offset_s = o.day_utc_offset_s;
  *out = settings;
  return true;
}

}  // namespace bbkconv
