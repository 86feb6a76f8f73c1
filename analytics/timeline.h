// The samples an analysis works on: the host's status samples in strictly
// increasing time keys, with the clean-up's verdict on each position and the
// distance driven up to each, and what each interval between two of them was.
#ifndef BBKCONV_ANALYTICS_TIMELINE_H_
#define BBKCONV_ANALYTICS_TIMELINE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analytics/ignition.h"

namespace bbkconv {

// What the interval from one timeline sample to the next was.
enum class IntervalKind : uint8_t { kNone, kDriving, kIdle, kParked, kNoData };

constexpr size_t kNoPosition = static_cast<size_t>(-1);

struct TimelineSample {
  size_t input = 0;         // index of the host's sample
  int64_t key = 0;          // its time key, above that of the sample before
  double distance_m = 0.0;  // cumulative kept distance up to this sample
  double speed_kmh = 0.0;   // the recorded speed; 0 without a fix
  bool has_fix = false;     // position_valid with usable coordinates
  bool kept = false;        // the position takes part in distance and places
  bool moving = false;      // a fix with speed at least moving_speed_kmh
  Ignition ignition = Ignition::kUnknown;
  // The interval to the next sample (the last sample has none).
  bool long_interval = false;  // longer than max_sample_interval_s: no data
  bool idle = false;
  IntervalKind kind = IntervalKind::kNone;
  int32_t trip = -1;  // the trip the sample lies in
  int32_t stop = -1;  // the stop the sample lies in
};

using Timeline = std::vector<TimelineSample>;

// In motion for the trip machine: moving, and not with the ignition off.
inline bool InMotion(const TimelineSample& s) { return s.moving && s.ignition != Ignition::kOff; }

// The position of the last sample whose key is at most key, or kNoPosition.
size_t PositionAtOrBefore(const Timeline& timeline, int64_t key);

// The kept positions nearest to each timeline position, looking back and
// forward, for placing trips, stops and episodes.
class KeptPositions {
 public:
  explicit KeptPositions(const Timeline& timeline);
  // The timeline position with the kept position nearest in time to key,
  // the earlier one on a tie, or kNoPosition when none is kept.
  size_t NearestTo(int64_t key) const;

 private:
  const Timeline& timeline_;
  std::vector<size_t> at_or_before_;
  std::vector<size_t> at_or_after_;
};

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_TIMELINE_H_
