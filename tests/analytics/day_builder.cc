/*
 * Builds the samples of a plan and, next to them, the results an analysis of them should give. The
 * builder runs through the segments once, storing for each sample its key and the metres driven
 * after it, and for each segment its first and last key. Trips are then found from the segments,
 * and last each interval between samples is given to its trip and its day, so the steps must run
 * in that order. Positions are written out and not read back, so a mistake in measuring them
 * cannot creep into the truth.
 */
#include "tests/analytics/day_builder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bbkconv_test {
namespace {

// The defaults of BBK_ANALYSIS_OPTIONS_INIT the truth follows.
constexpr int64_t kStopSeconds = 300;
// A gap of exactly this length ends a trip, whereas a stand has to be longer than kStopSeconds.
constexpr int64_t kGapSeconds = 3600;
constexpr int64_t kIdleSeconds = 60;
constexpr int64_t kIdleGapSeconds = 300;
// A longer interval between two samples stays no data in Account, far sooner than a gap ends a
// trip.
constexpr int64_t kSampleIntervalSeconds = 300;
constexpr double kTripStartMetres = 500.0;

constexpr int64_t kSecondsPerDay = 86400;
constexpr double kEarthRadiusM = 6371008.8;
constexpr double kPi = 3.14159265358979323846;
constexpr double kJumpDegrees = 0.5;  // about 55 km of latitude
constexpr uint32_t kIgnitionBits = (1u << 1) | (1u << 12);

double Radians(double degrees) { return degrees * kPi / 180.0; }
double Degrees(double radians) { return radians * 180.0 / kPi; }

// Rounds down where C++ division rounds toward zero, so keys before 1970 land in the right day: -1
// by 86400 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// The position metres along heading from a position, over the sphere.
void Advance(double heading_deg, double metres, double* latitude_deg, double* longitude_deg) {
  if (metres == 0.0) return;
  const double delta = metres / kEarthRadiusM;
  const double theta = Radians(heading_deg);
  const double phi1 = Radians(*latitude_deg);
  const double lambda1 = Radians(*longitude_deg);
  const double phi2 = std::asin(std::sin(phi1) * std::cos(delta) +
                                std::cos(phi1) * std::sin(delta) * std::cos(theta));
  const double lambda2 = lambda1 + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1),
                                              std::cos(delta) - std::sin(phi1) * std::sin(phi2));
  *latitude_deg = Degrees(phi2);
  *longitude_deg = Degrees(lambda2);
}

// A sample as the builder made it, with what the truth needs of it.
struct Made {
  int64_t key = 0;
  double motion_m = 0.0;        // driven in the interval after it
  bool idle_candidate = false;  // standing with the ignition on
  bool duplicate = false;
};

class Builder {
 public:
  explicit Builder(const DayPlan& plan)
      : plan_(plan),
        next_key_(bbk_time_to_seconds(&plan.start)),
        latitude_deg_(plan.latitude_deg),
        longitude_deg_(plan.longitude_deg) {}

  BuiltDay Build() {
    for (const Segment& segment : plan_.segments) Add(segment);
    FindTrips();
    Account();
    return std::move(day_);
  }

 private:
  struct SegmentKeys {
    bool any = false;
    int64_t first = 0, last = 0;
  };

  void Add(const Segment& s) {
    SegmentKeys keys;
    const int64_t count = s.seconds / plan_.step_s;
    switch (s.kind) {
      case Segment::Kind::kDrive:
        // Speed and heading outlive the segment, so a jump or a missing fix after it drives on at
        // the same pace.
        speed_kmh_ = s.speed_kmh;
        heading_deg_ = s.heading_deg;
        for (int64_t i = 0; i < count; ++i)
          Emit(latitude_deg_, longitude_deg_, true, true, false, &keys);
        break;
      case Segment::Kind::kStand:
        speed_kmh_ = 0.0;
        for (int64_t i = 0; i < count; ++i) {
          Emit(latitude_deg_, longitude_deg_, true, s.ignition_on, s.ignition_on, &keys);
        }
        break;
      case Segment::Kind::kGap:
        // Counted from the last sample, not from the next one due: after a last sample at
        // 10:19:59, a gap of 3700 s puts the next at 11:21:39. Before the first sample it shifts
        // the start instead. The vehicle does not move during the gap.
        next_key_ = (made_.empty() ? next_key_ : made_.back().key) + s.seconds;
        break;
      case Segment::Kind::kJump:
        ++day_.jumps;
        // Shifts the reported fix alone; latitude_deg_ keeps to the track, so the next sample is
        // back on it.
        Emit(latitude_deg_ + kJumpDegrees, longitude_deg_, true, true, false, &keys);
        break;
      case Segment::Kind::kZeroFix:
        ++day_.zero_fixes;
        Emit(0.0, 0.0, true, true, false, &keys);
        break;
      case Segment::Kind::kNoFix:
        ++day_.no_fixes;
        Emit(0.0, 0.0, false, true, false, &keys);
        break;
      case Segment::Kind::kDuplicate:
        if (day_.samples.empty()) break;
        ++day_.duplicates;
        day_.samples.push_back(day_.samples.back());
        made_.push_back(Made{made_.back().key, 0.0, false, true});
        break;
    }
    // Added for every segment, even one without samples, because FindTrips looks the keys up by
    // the segment's index.
    keys_.push_back(keys);
  }

  // One sample at the next key; the vehicle then drives on at the speed of
  // the segment for one step.
  void Emit(double latitude_deg, double longitude_deg, bool fix, bool ignition_on,
            bool idle_candidate, SegmentKeys* keys) {
    bbk_status_t s{};
    s.time = TimeOfKey(next_key_);
    if (fix) {
      s.position_valid = 1;
      s.latitude_deg = latitude_deg;
      s.longitude_deg = longitude_deg;
      s.speed_kmh = speed_kmh_;
      s.course_deg = heading_deg_;
    }
    // Set whether or not there is a fix, so a missing fix does not look like the ignition going
    // off.
    if (plan_.carries_ignition && ignition_on) s.alarm_bits = kIgnitionBits;
    day_.samples.push_back(s);
    const double motion_m = speed_kmh_ / 3.6 * static_cast<double>(plan_.step_s);
    made_.push_back(Made{next_key_, motion_m, plan_.carries_ignition && idle_candidate, false});
    if (!keys->any) keys->first = next_key_;
    keys->any = true;
    keys->last = next_key_;
    // Comes after the sample is stored, since motion_m belongs to the interval that begins with
    // it: 13.9 m for one second at 50 km/h.
    Advance(heading_deg_, motion_m, &latitude_deg_, &longitude_deg_);
    next_key_ += plan_.step_s;
  }

  // Trips are runs of drives; a stand longer than the stop time, a stand
  // with the ignition off, or a long gap ends one.
  void FindTrips() {
    bool open = false;
    TruthTrip trip;
    auto close = [&] {
      if (open) day_.trips.push_back(trip);
      open = false;
    };
    for (size_t i = 0; i < plan_.segments.size(); ++i) {
      const Segment& s = plan_.segments[i];
      switch (s.kind) {
        case Segment::Kind::kDrive:
          // A drive too short to start a trip still extends an open one. 20 s at 10 km/h is about
          // 56 m, so between two long stands it opens nothing.
          if (!open && keys_[i].any && s.speed_kmh / 3.6 * s.seconds >= kTripStartMetres) {
            open = true;
            trip = TruthTrip{keys_[i].first, keys_[i].last, 0.0, 0};
          }
          // Drives alone move the end, so a short stand lies inside the trip when another drive
          // follows and is left out when none does.
          if (open) trip.end_key = keys_[i].last;
          break;
        case Segment::Kind::kStand:
          if (s.seconds > kStopSeconds || (plan_.carries_ignition && !s.ignition_on)) close();
          break;
        case Segment::Kind::kGap:
          if (s.seconds >= kGapSeconds) close();
          break;
        default: break;
      }
    }
    close();
  }

  // The truth of each interval between two samples of distinct times.
  void Account() {
    std::vector<size_t> order;
    for (size_t i = 0; i < made_.size(); ++i) {
      if (!made_[i].duplicate) order.push_back(i);
    }
    if (order.empty()) return;
    const std::vector<bool> idle = IdleIntervals(order);
    const int64_t first_day = FloorDiv(made_[order.front()].key, kSecondsPerDay);
    const int64_t last_day = FloorDiv(made_[order.back()].key, kSecondsPerDay);
    // Days without a sample get an entry too: DayOf finds a day by counting from the first and
    // needs the list without holes.
    for (int64_t d = first_day; d <= last_day; ++d) {
      TruthDay day;
      day.start_key = d * kSecondsPerDay;
      day.no_data_s = kSecondsPerDay;  // less what the intervals cover
      day_.days.push_back(day);
    }
    for (const Made& m : made_) ++DayOf(m.key).records;
    for (size_t k = 0; k + 1 < order.size(); ++k) {
      const Made& m = made_[order[k]];
      const int64_t length = made_[order[k + 1]].key - m.key;
      if (length > kSampleIntervalSeconds) continue;
      TruthTrip* trip = TripAt(m.key);
      if (trip != nullptr) trip->distance_m += m.motion_m;
      if (idle[k]) {
        day_.idle_s += length;
        if (trip != nullptr) trip->idle_s += length;
      }
      // Cuts the interval at midnight: one from 23:59:30 to 00:00:30 gives 30 s and half of its
      // metres to either day.
      for (int64_t from = m.key; from < m.key + length;) {
        TruthDay& day = DayOf(from);
        const int64_t to = std::min(m.key + length, day.start_key + kSecondsPerDay);
        const int64_t piece = to - from;
        day.no_data_s -= piece;
        // Idle is asked first, so idling inside a trip does not count as driving.
        if (idle[k]) {
          day.idle_s += piece;
        } else if (trip != nullptr) {
          day.driving_s += piece;
        } else {
          day.parked_s += piece;
        }
        if (trip != nullptr) day.distance_m += m.motion_m * piece / length;
        from = to;
      }
    }
  }

  // Per interval of order: idle when it is a run of standing with the
  // ignition on, each interval short, that lasts the idle time.
  std::vector<bool> IdleIntervals(const std::vector<size_t>& order) const {
    std::vector<bool> idle(order.size(), false);
    size_t k = 0;
    while (k + 1 < order.size()) {
      const size_t first = k;
      int64_t run = 0;
      while (k + 1 < order.size() && made_[order[k]].idle_candidate &&
             made_[order[k + 1]].key - made_[order[k]].key <= kIdleGapSeconds) {
        run += made_[order[k + 1]].key - made_[order[k]].key;
        ++k;
      }
      // Marks the intervals from first up to, but not including, k. A 60 s stand at one sample a
      // second has 60 intervals of 1 s, the last one reaching to the next drive sample, and so
      // just qualifies.
      if (run >= kIdleSeconds) std::fill(idle.begin() + first, idle.begin() + k, true);
      // A sample that started no run has to be stepped over, or the loop would stand still.
      if (k == first) ++k;
    }
    return idle;
  }

  TruthTrip* TripAt(int64_t key) {
    for (TruthTrip& trip : day_.trips) {
      // The end is exclusive: the second after a trip's last drive sample belongs to the time
      // after the trip.
      if (key >= trip.start_key && key < trip.end_key) return &trip;
    }
    return nullptr;
  }

  TruthDay& DayOf(int64_t key) {
    const int64_t first = day_.days.front().start_key;
    return day_.days[static_cast<size_t>(FloorDiv(key - first, kSecondsPerDay))];
  }

  const DayPlan& plan_;
  int64_t next_key_;
  double latitude_deg_, longitude_deg_;
  double speed_kmh_ = 0.0;
  double heading_deg_ = 0.0;
  std::vector<Made> made_;
  std::vector<SegmentKeys> keys_;  // per segment of the plan
  BuiltDay day_;
};

}  // namespace

Segment Drive(int64_t seconds, double speed_kmh, double heading_deg) {
  Segment s;
  s.kind = Segment::Kind::kDrive;
  s.seconds = seconds;
  s.speed_kmh = speed_kmh;
  s.heading_deg = heading_deg;
  return s;
}

Segment Stand(int64_t seconds, bool ignition_on) {
  Segment s;
  s.kind = Segment::Kind::kStand;
  s.seconds = seconds;
  s.ignition_on = ignition_on;
  return s;
}

Segment Gap(int64_t seconds) {
  Segment s;
  s.kind = Segment::Kind::kGap;
  s.seconds = seconds;
  return s;
}

Segment Jump() {
  Segment s;
  s.kind = Segment::Kind::kJump;
  return s;
}

Segment ZeroFix() {
  Segment s;
  s.kind = Segment::Kind::kZeroFix;
  return s;
}

Segment NoFix() {
  Segment s;
  s.kind = Segment::Kind::kNoFix;
  return s;
}

Segment Duplicate() {
  Segment s;
  s.kind = Segment::Kind::kDuplicate;
  return s;
}

BuiltDay BuildDay(const DayPlan& plan) { return Builder(plan).Build(); }

bbk_time_t TimeOfKey(int64_t key) {
  // Days to a civil date by 400-year eras counted from March.
  const int64_t days = FloorDiv(key, kSecondsPerDay);
  const int64_t seconds = key - days * kSecondsPerDay;
  // Moves day 0 to 1 March of year 0, so that a leap day falls at the end of a counted year. Key 0
  // gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1 January.
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the year counted from March, so they belong to the next calendar
  // year: 369 + 1600 + 1 is 1970.
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  bbk_time_t time{};
  time.year = static_cast<uint16_t>(year);
  time.month = static_cast<uint16_t>(month);
  time.day = static_cast<uint16_t>(day);
  time.hour = static_cast<uint16_t>(seconds / 3600);
  time.minute = static_cast<uint16_t>(seconds / 60 % 60);
  time.second = static_cast<uint16_t>(seconds % 60);
  return time;
}

}  // namespace bbkconv_test
