/*
 * Builds one summary per listed day from points, timeline, trips, stops and alarm starts.
 * DayAccounts keeps summaries and extra running values in two vectors indexed like the day list.
 * It counts points, walks the timeline to share out time and distance, counts starts, and finally
 * derives the values that depend on those totals.
 */
#include "analytics/day_summaries.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "analytics/odometer_check.h"
#include "platform/civil_date.h"

namespace bbkconv {
namespace {

constexpr double kKmhPerMetrePerSecond = 3.6;

// Minimum, maximum and mean of one temperature over a day.
struct Range {
  int64_t count = 0;
  double min = 0.0, max = 0.0, sum = 0.0;

  void Add(double value) {
    // A NaN or infinite reading is skipped entirely, so it affects neither the extremes nor the
    // divisor of the mean.
    if (!std::isfinite(value)) return;
    // The count test lets the first value replace the initial 0; without it, a day between 4 and 9
    // degrees would report a minimum of 0.
    if (count == 0 || value < min) min = value;
    if (count == 0 || value > max) max = value;
    sum += value;
    ++count;
  }
  void Store(int32_t* valid, double* out_min, double* out_max, double* out_avg) const {
    *valid = count > 0 ? 1 : 0;
    // With no readings the outputs keep their earlier values and the division by zero below is
    // avoided.
    if (count == 0) return;
    *out_min = min;
    *out_max = max;
    *out_avg = sum / static_cast<double>(count);
  }
};

// What a day gathers beyond the summary's own fields.
struct DayExtras {
  Range inside, outside;
  size_t first_position = kNoPosition;
  size_t last_position = kNoPosition;
};

bbk_day_summary_t EmptyDay(const DaySpan& span) {
  bbk_day_summary_t day{};
  const CivilDate date = CivilFromDays(span.day);
  day.year = static_cast<int32_t>(date.year);
  day.month = date.month;
  day.day = date.day;
  // The length comes from the span because a zone shift changes it: a day that loses an hour has
  // 82800 seconds, one that gains an hour 90000.
  day.length_s = static_cast<int32_t>(span.end_key - span.start_key);
  day.start_key_s = span.start_key;
  return day;
}

void CountPoint(const bbk_analysis_point_t& point, bbk_day_summary_t* day) {
  // Dropped points count as records too, so the drop counters are a part of this total and not an
  // addition to it.
  ++day->records;
  switch (point.drop_reason) {
    case BBK_DROP_NO_FIX: ++day->dropped.no_fix; break;
    case BBK_DROP_ZERO: ++day->dropped.zero; break;
    case BBK_DROP_DUPLICATE: ++day->dropped.duplicate; break;
    case BBK_DROP_JUMP: ++day->dropped.jump; break;
    default: break;
  }
}

void AddSeconds(IntervalKind kind, int64_t seconds, bbk_day_summary_t* day) {
  switch (kind) {
    case IntervalKind::kDriving: day->driving_s += seconds; break;
    case IntervalKind::kIdle: day->idle_s += seconds; break;
    case IntervalKind::kParked: day->parked_s += seconds; break;
    default: break;  // no data: what the others leave of the day
  }
}

class DayAccounts {
 public:
  // Both vectors get one element per listed day, so a single index serves the list, the summaries
  // and the extras.
  DayAccounts(const DayList& days, const DayInputs& in)
      : days_(days), in_(in), extras_(days.spans().size()) {
    summaries_.reserve(days.spans().size());
    for (const DaySpan& span : days.spans()) summaries_.push_back(EmptyDay(span));
  }

  // Finish must run last, since it needs the seconds and distance added by WalkTimeline. The
  // summaries are moved out, so Take works once per object.
  std::vector<bbk_day_summary_t> Take() {
    CountPoints();
    WalkTimeline();
    CountStarts();
    Finish();
    return std::move(summaries_);
  }

 private:
  void CountPoints() {
    for (const bbk_analysis_point_t& point : in_.points) {
      // A point without a valid time belongs to no day and is left out of the record counts.
      const size_t d =
          point.time_key_s != BBK_TIME_INVALID ? days_.IndexOf(point.time_key_s) : kNoDay;
      if (d != kNoDay) CountPoint(point, &summaries_[d]);
    }
  }

  void WalkTimeline() {
    const Timeline& t = in_.timeline;
    // The day index only moves forward, which avoids a search per sample but depends on the
    // timeline being in key order.
    size_t d = 0;
    for (size_t p = 0; p < t.size(); ++p) {
      while (d < days_.spans().size() && days_.spans()[d].end_key <= t[p].key) ++d;
      if (d == days_.spans().size()) break;
      TakeSample(p, d);
      if (p + 1 < t.size() && IsAccountedInterval(t, p)) SplitInterval(p, d);
    }
  }

  void TakeSample(size_t p, size_t d) {
    const TimelineSample& s = in_.timeline[p];
    const AnalysisSample& sample = in_.samples[s.input];
    bbk_day_summary_t& day = summaries_[d];
    DayExtras& extras = extras_[d];
    // The maximum starts at 0 and takes only speeds from samples with a fix, so a day without one
    // reports 0.
    if (s.has_fix && s.speed_kmh > day.max_speed_kmh) day.max_speed_kmh = s.speed_kmh;
    if (sample.temperature_inside_valid != 0) extras.inside.Add(sample.temperature_inside_c);
    if (sample.temperature_outside_valid != 0) extras.outside.Add(sample.temperature_outside_c);
    // The first position is set once and the last on each sample, so together they bound the day's
    // samples for the odometer check.
    if (extras.first_position == kNoPosition) extras.first_position = p;
    extras.last_position = p;
  }

  // Gives each day the interval from p to the next reaches its share.
  void SplitInterval(size_t p, size_t d) {
    const TimelineSample& s = in_.timeline[p];
    const TimelineSample& next = in_.timeline[p + 1];
    const int64_t length = next.key - s.key;
    const bool in_trip = s.trip >= 0 && next.trip == s.trip;
    // Distance is a difference of running totals and is credited only within one trip; movement
    // between trips adds nothing.
    const double distance_m = in_trip ? next.distance_m - s.distance_m : 0.0;
    // The walk starts at the sample's own day and ends at the first day that begins at or after
    // the next sample.
    for (size_t q = d; q < days_.spans().size(); ++q) {
      const DaySpan& span = days_.spans()[q];
      if (span.start_key >= next.key) break;
      const int64_t from = s.key > span.start_key ? s.key : span.start_key;
      const int64_t to = next.key < span.end_key ? next.key : span.end_key;
      // An empty share is skipped. This also covers two samples with equal keys, so the division
      // by length below never sees zero.
      if (to <= from) continue;
      AddSeconds(s.kind, to - from, &summaries_[q]);
      // Distance is shared in proportion to time: 800 m over 400 s, with 100 s before midnight,
      // gives 200 m to the first day and 600 m to the second. It is added whatever the interval's
      // kind.
      summaries_[q].distance_m +=
          distance_m * static_cast<double>(to - from) / static_cast<double>(length);
    }
  }

  // Trips, stops and alarms count on the day they start, even if they continue into the next.
  void CountStarts() {
    for (const bbk_trip_t& trip : in_.trips) {
      const size_t d = days_.IndexOf(trip.start.time_key_s);
      if (d != kNoDay) ++summaries_[d].trip_count;
    }
    for (const bbk_stop_t& stop : in_.stops) {
      const size_t d = days_.IndexOf(stop.start.time_key_s);
      if (d != kNoDay) ++summaries_[d].stop_count;
    }
    for (const int64_t key : in_.alarm_start_keys) {
      const size_t d = days_.IndexOf(key);
      if (d != kNoDay) ++summaries_[d].alarm_count;
    }
  }

  void Finish() {
    for (size_t d = 0; d < summaries_.size(); ++d) {
      bbk_day_summary_t& day = summaries_[d];
      const DayExtras& extras = extras_[d];
      // The remainder covers both unaccounted intervals and the parts of the day outside the
      // samples: 86400 - 3600 driving - 600 idle - 40000 parked leaves 42200.
      day.no_data_s = day.length_s - day.driving_s - day.idle_s - day.parked_s;
      // A day without driving keeps an average of 0 instead of dividing by zero. For example,
      // 36000 m in 3600 s is 10 m/s, or 36 km/h.
      if (day.driving_s > 0) {
        day.avg_speed_kmh =
            day.distance_m / static_cast<double>(day.driving_s) * kKmhPerMetrePerSecond;
      }
      extras.inside.Store(&day.temperature_inside_valid, &day.temperature_inside_min_c,
                          &day.temperature_inside_max_c, &day.temperature_inside_avg_c);
      extras.outside.Store(&day.temperature_outside_valid, &day.temperature_outside_min_c,
                           &day.temperature_outside_max_c, &day.temperature_outside_avg_c);
      day.ignition_known = in_.ignition_known ? 1 : 0;
      // A day can be listed without holding a timeline sample, for instance inside a long trip
      // interval. Only the odometer check needs positions, so it comes after the other fields are
      // stored.
      if (extras.first_position == kNoPosition) continue;
      const OdometerReading odometer = CheckOdometer(
          in_.samples, in_.timeline, extras.first_position, extras.last_position, day.distance_m);
      if (odometer.valid) {
        day.odometer_valid = 1;
        day.odometer_distance_m = odometer.increase_m;
      }
    }
  }

  const DayList& days_;
  const DayInputs& in_;
  std::vector<bbk_day_summary_t> summaries_;
  std::vector<DayExtras> extras_;
};

}  // namespace

std::vector<bbk_day_summary_t> SummarizeDays(const DayList& days, const DayInputs& in) {
  return DayAccounts(days, in).Take();
}

}  // namespace bbkconv
