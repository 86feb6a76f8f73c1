// Generated vehicle days with their known truth, for the tests of the
// analyses: a day is a list of segments ("drive 20 min at 50 km/h heading
// 90", "stand 10 min with the ignition on", "gap 2 h", "jump"), built into
// status samples one every step_s seconds. The truth comes from the plan
// itself: trips are the runs of drives a long stop, an ignition turned off or
// a long gap separates, and distances integrate each drive's speed over time,
// never measuring the positions. Thresholds are those of
// BBK_ANALYSIS_OPTIONS_INIT. Public headers only.
#ifndef BBKCONV_TESTS_ANALYTICS_DAY_BUILDER_H_
#define BBKCONV_TESTS_ANALYTICS_DAY_BUILDER_H_

#include <bbkconv/bbk.h>

#include <cstdint>
#include <vector>

namespace bbkconv_test {

// One piece of a day.
struct Segment {
  enum class Kind {
    kDrive,      // seconds of samples at speed_kmh along heading_deg
    kStand,      // seconds of samples standing, ignition_on or off
    kGap,        // no samples: the next sample comes seconds after the last
    kJump,       // one sample of the drive going on, its fix 55 km off the track
    kZeroFix,    // one sample of the drive going on, its fix at 0,0
    kNoFix,      // one sample of the drive going on, without a fix
    kDuplicate,  // the last sample once more, at its time
  };
  Kind kind = Kind::kStand;
  int64_t seconds = 0;
  double speed_kmh = 0.0;
  double heading_deg = 0.0;
  bool ignition_on = true;
};

Segment Drive(int64_t seconds, double speed_kmh, double heading_deg);
Segment Stand(int64_t seconds, bool ignition_on);
Segment Gap(int64_t seconds);
Segment Jump();
Segment ZeroFix();
Segment NoFix();
Segment Duplicate();

struct DayPlan {
  bbk_time_t start{};  // the time of the first sample
  double latitude_deg = 52.52;
  double longitude_deg = 13.40;
  int64_t step_s = 1;
  // When false no sample carries the ignition bits, and a stand's
  // ignition_on says nothing.
  bool carries_ignition = true;
  std::vector<Segment> segments;
};

// A trip as the plan drives it, in time keys (bbk_time_to_seconds).
struct TruthTrip {
  int64_t start_key = 0;  // its first drive sample
  int64_t end_key = 0;    // its last drive sample
  double distance_m = 0.0;
  int64_t idle_s = 0;
};

// One day from the clock's midnight (time key multiple of 86400).
struct TruthDay {
  int64_t start_key = 0;
  int64_t driving_s = 0;
  int64_t idle_s = 0;
  int64_t parked_s = 0;
  int64_t no_data_s = 0;
  double distance_m = 0.0;  // driven inside trips
  int64_t records = 0;
};

struct BuiltDay {
  std::vector<bbk_status_t> samples;
  std::vector<TruthTrip> trips;
  std::vector<TruthDay> days;  // from the first sample's day to the last's
  int64_t idle_s = 0;          // in all
  // The samples each special segment adds.
  int64_t jumps = 0, zero_fixes = 0, no_fixes = 0, duplicates = 0;
};

BuiltDay BuildDay(const DayPlan& plan);

// The calendar time of a time key (seconds since 1970, read as UTC).
bbk_time_t TimeOfKey(int64_t key);

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_ANALYTICS_DAY_BUILDER_H_
