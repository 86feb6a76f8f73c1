/*
 * Measures the track in a run of status records: where its segments begin, how long it is and how
 * fast. SummarizeTrack feeds a TrackSummer record by record, and the summer applies the same
 * segment test as SegmentStarts, so the two must change together. Records have to arrive in order,
 * since each fix is compared with the one before it.
 */
#include "track.h"

#include <algorithm>
#include <cmath>

#include "time_options.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr double kEarthRadiusMetres = 6371008.8;
constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees) { return degrees * kPi / 180.0; }

bool Earlier(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return SecondsSinceEpoch(a) < SecondsSinceEpoch(b);
}

}  // namespace

double DistanceMetres(double lat1, double lon1, double lat2, double lon2) {
  const double dlat = Radians(lat2 - lat1);
  const double dlon = Radians(lon2 - lon1);
  const double a =
      std::sin(dlat / 2) * std::sin(dlat / 2) +
      std::cos(Radians(lat1)) * std::cos(Radians(lat2)) * std::sin(dlon / 2) * std::sin(dlon / 2);
  // Rounding can push a slightly above 1 for nearly opposite points; without the cap the square
  // root would be NaN.
  return 2 * kEarthRadiusMetres * std::atan2(std::sqrt(a), std::sqrt(1 - std::min(a, 1.0)));
}

std::vector<bool> SegmentStarts(const std::vector<StatusRecord>& records) {
  std::vector<bool> starts;
  bool gap = true;
  int64_t previous = 0;
  for (const StatusRecord& r : records) {
    if (!IsValidFix(r)) {
      gap = true;
      continue;
    }
    const int64_t now = SecondsSinceEpoch(r.time);
    // Only fixes add an entry, so the result can be shorter than records. A fix 60 seconds after
    // the last continues the segment, 61 seconds starts a new one, and so does a clock that runs
    // backwards.
    starts.push_back(gap || now - previous > kSegmentGapSeconds || now < previous);
    gap = false;
    previous = now;
  }
  return starts;
}

TrackFigures SummarizeTrack(const std::vector<StatusRecord>& records) {
  TrackSummer summer;
  for (const StatusRecord& r : records) summer.Add(r);
  return summer.Figures();
}

void TrackSummer::Add(const StatusRecord& r) {
  TrackFigures& f = figures_;
  // Times are taken before the fix test, so a day without a valid fix still gets its first and
  // last time.
  if (!f.has_time || Earlier(r.time, f.first)) f.first = r.time;
  if (!f.has_time || Earlier(f.last, r.time)) f.last = r.time;
  f.has_time = true;
  if (!IsValidFix(r)) {
    gap_ = true;
    return;
  }
  // The segment rule of SegmentStarts.
  const int64_t now = SecondsSinceEpoch(r.time);
  const bool starts = gap_ || now - previous_time_ > kSegmentGapSeconds || now < previous_time_;
  if (!starts) {
    f.distance_m +=
        DistanceMetres(previous_latitude_, previous_longitude_, Latitude(r), Longitude(r));
  }
  gap_ = false;
  previous_time_ = now;
  previous_latitude_ = Latitude(r);
  previous_longitude_ = Longitude(r);
  ++f.fixes;
  f.max_speed = std::max(f.max_speed, static_cast<double>(r.speed));
  speed_sum_ += r.speed;
}

TrackFigures TrackSummer::Figures() const {
  TrackFigures f = figures_;
  // The mean is set on a copy, so Figures may be called between Adds; without fixes it stays 0.
  if (f.fixes > 0) f.mean_speed = speed_sum_ / static_cast<double>(f.fixes);
  return f;
}

}  // namespace tools
}  // namespace bbkconv
