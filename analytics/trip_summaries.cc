/*
 * Turns trip spans into the trip and stop records of the C interface. FindStops gathers the runs
 * of samples that no trip claims and widens their time to the neighbouring trips; the two
 * Summarize functions then compute each record from the ends of its span and the intervals within
 * it. The trip marks on the samples must be set first, since FindStops uses them as indices into
 * trips.
 */
#include "analytics/trip_summaries.h"

#include <cstdint>

#include "analytics/odometer_check.h"

namespace bbkconv {
namespace {

constexpr double kKmhPerMetrePerSecond = 3.6;

// The seconds of the intervals from..to-1 that pass pred.
template <typename Pred>
int64_t IntervalSeconds(const Timeline& t, size_t from, size_t to, Pred pred) {
  int64_t seconds = 0;
  // An interval belongs to the sample that opens it. The sample at to is read only as an end, so
  // it must exist.
  for (size_t q = from; q < to; ++q) {
    if (pred(t[q])) seconds += t[q + 1].key - t[q].key;
  }
  return seconds;
}

}  // namespace

std::vector<StopSpan> FindStops(const std::vector<TripSpan>& trips, Timeline* timeline) {
  Timeline& t = *timeline;
  std::vector<StopSpan> stops;
  size_t p = 0;
  size_t next_trip = 0;
  while (p < t.size()) {
    if (t[p].trip >= 0) {
      // Jumps over the whole trip; next_trip then names the trip that would follow the next stop.
      p = trips[static_cast<size_t>(t[p].trip)].last + 1;
      next_trip = static_cast<size_t>(t[p - 1].trip) + 1;
      continue;
    }
    StopSpan stop;
    stop.first = p;
    while (p < t.size() && t[p].trip < 0) {
      t[p].stop = static_cast<int32_t>(stops.size());
      ++p;
    }
    stop.last = p - 1;
    // With trips at 3..5 and 9..12, the stop holds samples 6..8 but its time runs from sample 5 to
    // sample 9.
    stop.span_from = next_trip > 0 ? trips[next_trip - 1].last : stop.first;
    stop.span_to = next_trip < trips.size() ? trips[next_trip].first : stop.last;
    stops.push_back(stop);
  }
  return stops;
}

bbk_trip_t SummarizeTrip(const AnalysisSample* samples, const Timeline& timeline,
                         const Places& places, const TripSpan& span) {
  const TimelineSample& first = timeline[span.first];
  const TimelineSample& last = timeline[span.last];
  bbk_trip_t trip{};
  trip.start = places.At(first.key);
  trip.end = places.At(last.key);
  trip.distance_m = last.distance_m - first.distance_m;
  trip.duration_s = last.key - first.key;
  trip.idle_s = IntervalSeconds(timeline, span.first, span.last, [](const TimelineSample& s) {
    return s.kind == IntervalKind::kIdle;
  });
  for (size_t p = span.first; p <= span.last; ++p) {
    if (timeline[p].has_fix && timeline[p].speed_kmh > trip.max_speed_kmh) {
      trip.max_speed_kmh = timeline[p].speed_kmh;
    }
  }
  // The average leaves idling out: 12000 m in 1500 s with 300 s idle is 10 m/s, or 36 km/h. A trip
  // without moving time keeps 0.
  const int64_t moving_s = trip.duration_s - trip.idle_s;
  if (moving_s > 0) {
    trip.avg_speed_kmh = trip.distance_m / static_cast<double>(moving_s) * kKmhPerMetrePerSecond;
  }
  trip.truncated = span.truncated ? 1 : 0;
  const OdometerReading odometer =
      CheckOdometer(samples, timeline, span.first, span.last, trip.distance_m);
  if (odometer.valid) {
    trip.odometer_valid = 1;
    trip.odometer_start = odometer.first;
    trip.odometer_end = odometer.last;
  }
  trip.first_sample = first.input;
  trip.last_sample = last.input;
  return trip;
}

bbk_stop_t SummarizeStop(const Timeline& timeline, const Places& places, const StopSpan& span,
                         bool ignition_known) {
  const int64_t from_key = timeline[span.span_from].key;
  const int64_t to_key = timeline[span.span_to].key;
  bbk_stop_t stop{};
  stop.start = places.At(from_key, timeline[span.first].key);
  stop.end = places.At(to_key, timeline[span.last].key);
  stop.duration_s = to_key - from_key;
  stop.ignition_known = ignition_known ? 1 : 0;
  // Long intervals are not counted, even when the sample that opens them has the ignition on.
  stop.ignition_on_s = IntervalSeconds(
      timeline, span.span_from, span.span_to,
      [](const TimelineSample& s) { return s.ignition == Ignition::kOn && !s.long_interval; });
  stop.idle_s =
      IntervalSeconds(timeline, span.span_from, span.span_to,
                      [](const TimelineSample& s) { return s.kind == IntervalKind::kIdle; });
  // These come from first and last, not from the span edges, which may be samples of the
  // neighbouring trips.
  stop.first_sample = timeline[span.first].input;
  stop.last_sample = timeline[span.last].input;
  return stop;
}

}  // namespace bbkconv
