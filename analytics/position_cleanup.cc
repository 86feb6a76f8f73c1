#include "analytics/position_cleanup.h"

#include <cmath>
#include <cstdint>

#include "analytics/great_circle.h"

namespace bbkconv {
namespace {

constexpr double kSecondsPerHour = 3600.0;
constexpr double kMetresPerKilometre = 1000.0;
// Jumps in a row, each within reach of the one before, after which the
// position itself is taken to have moved.
constexpr int kJumpsToMove = 3;

bool HasUsableFix(const AnalysisSample& s) {
  return s.position_valid != 0 && std::isfinite(s.latitude_deg) && std::isfinite(s.longitude_deg) &&
         std::fabs(s.latitude_deg) <= 90.0 && std::fabs(s.longitude_deg) <= 180.0;
}

bool IsZeroPosition(const AnalysisSample& s) {
  return s.latitude_deg == 0.0 && s.longitude_deg == 0.0;
}

// The last kept position, from which the next segment is measured. While
// the vehicle stands it stays put under short segments: the frozen position.
struct Anchor {
  bool set = false;
  int64_t key = 0;
  double latitude_deg = 0.0;
  double longitude_deg = 0.0;
};

class Cleaner {
 public:
  Cleaner(const AnalysisSample* samples, const AnalysisSettings& settings,
          const IgnitionSource& ignition)
      : samples_(samples), settings_(settings), ignition_(ignition) {}

  // Decides sample i, appending it to timeline unless dropped whole.
  bbk_analysis_point_t Take(size_t i, Timeline* timeline) {
    const AnalysisSample& s = samples_[i];
    bbk_analysis_point_t point = PointOf(s);
    const Ignition ignition = ignition_.Of(s, point.time_key_s);
    point.ignition = static_cast<int32_t>(ignition);
    const bool has_fix = HasUsableFix(s);
    const bool moving = has_fix && s.speed_kmh >= settings_.moving_speed_kmh;
    point.moving = moving ? 1 : 0;
    const bool dropped_whole = point.time_key_s == BBK_TIME_INVALID ||
                               (!timeline->empty() && point.time_key_s <= timeline->back().key);
    if (dropped_whole) {
      point.drop_reason = BBK_DROP_DUPLICATE;
      point.distance_m = distance_m_;
      return point;
    }
    TimelineSample t;
    t.input = i;
    t.key = point.time_key_s;
    t.has_fix = has_fix;
    t.speed_kmh = has_fix ? s.speed_kmh : 0.0;
    t.moving = moving;
    t.ignition = ignition;
    point.drop_reason = PositionVerdict(s, t);
    t.kept = point.drop_reason == BBK_DROP_NONE;
    t.distance_m = distance_m_;
    point.distance_m = distance_m_;
    timeline->push_back(t);
    return point;
  }

 private:
  static bbk_analysis_point_t PointOf(const AnalysisSample& s) {
    bbk_analysis_point_t point{};
    point.time_key_s = s.time_key_s;
    point.latitude_deg = s.latitude_deg;
    point.longitude_deg = s.longitude_deg;
    point.speed_kmh = s.speed_kmh;
    point.course_deg = s.course_deg;
    point.temperature_inside_c = s.temperature_inside_c;
    point.temperature_outside_c = s.temperature_outside_c;
    point.temperature_inside_valid = s.temperature_inside_valid != 0 ? 1 : 0;
    point.temperature_outside_valid = s.temperature_outside_valid != 0 ? 1 : 0;
    point.trip_index = -1;
    point.stop_index = -1;
    return point;
  }

  // The drop reason of a sample that takes part; a kept position moves the
  // anchor and adds its segment to the distance, unless frozen.
  int32_t PositionVerdict(const AnalysisSample& s, const TimelineSample& t) {
    if (!t.has_fix) return BBK_DROP_NO_FIX;
    if (settings_.clean_positions && IsZeroPosition(s)) return BBK_DROP_ZERO;
    if (!anchor_.set) {
      MoveAnchor(s, t.key);
      return BBK_DROP_NONE;
    }
    const double segment_m = SegmentM(anchor_, s);
    if (settings_.clean_positions) {
      if (IsJump(anchor_, t.key, segment_m)) return TakeJump(s, t.key);
      jumps_in_row_ = 0;
      if (!t.moving && segment_m < settings_.min_segment_m) return BBK_DROP_NONE;
    }
    distance_m_ += segment_m;
    MoveAnchor(s, t.key);
    return BBK_DROP_NONE;
  }

  static double SegmentM(const Anchor& from, const AnalysisSample& s) {
    return GreatCircleM(from.latitude_deg, from.longitude_deg, s.latitude_deg, s.longitude_deg);
  }

  bool IsJump(const Anchor& from, int64_t key, double segment_m) const {
    const double hours = static_cast<double>(key - from.key) / kSecondsPerHour;
    return segment_m / kMetresPerKilometre > settings_.max_jump_speed_kmh * hours;
  }

  // A jump is dropped, unless it is the kJumpsToMove-th in a row, each
  // within reach of the one before: then the last kept position was the
  // outlier, and this one becomes the anchor without adding the leap.
  int32_t TakeJump(const AnalysisSample& s, int64_t key) {
    const bool follows = jumps_in_row_ > 0 && !IsJump(last_jump_, key, SegmentM(last_jump_, s));
    jumps_in_row_ = follows ? jumps_in_row_ + 1 : 1;
    last_jump_ = Anchor{true, key, s.latitude_deg, s.longitude_deg};
    if (jumps_in_row_ < kJumpsToMove) return BBK_DROP_JUMP;
    jumps_in_row_ = 0;
    anchor_ = last_jump_;
    return BBK_DROP_NONE;
  }

  void MoveAnchor(const AnalysisSample& s, int64_t key) {
    anchor_ = Anchor{true, key, s.latitude_deg, s.longitude_deg};
  }

  const AnalysisSample* samples_;
  const AnalysisSettings& settings_;
  const IgnitionSource& ignition_;
  Anchor anchor_;
  Anchor last_jump_;
  int jumps_in_row_ = 0;
  double distance_m_ = 0.0;
};

}  // namespace

void CleanUpSamples(const AnalysisSample* samples, size_t count, const AnalysisSettings& settings,
                    const IgnitionSource& ignition, std::vector<bbk_analysis_point_t>* points,
                    Timeline* timeline) {
  points->clear();
  timeline->clear();
  points->reserve(count);
  timeline->reserve(count);
  Cleaner cleaner(samples, settings, ignition);
  for (size_t i = 0; i < count; ++i) points->push_back(cleaner.Take(i, timeline));
}

}  // namespace bbkconv
