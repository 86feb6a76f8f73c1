/*
 * Classifies the interval after each timeline sample in two passes that share the marks on the
 * timeline. MarkIdle finds long intervals and idle runs; MarkTrips reads both to choose a kind,
 * then turns parked intervals inside trips into driving.
 */
#include "analytics/interval_marks.h"

#include <cstddef>
#include <cstdint>

namespace bbkconv {

void MarkIdle(const AnalysisSettings& settings, Timeline* timeline) {
  Timeline& t = *timeline;
  if (t.empty()) return;
  size_t run_first = 0;
  int64_t run_s = 0;
  // Marks the run of candidate intervals run_first..end-1 when long enough.
  auto end_run = [&](size_t end) {
    // Only the total length of a run decides, so its intervals are marked once it has ended.
    if (run_s >= settings.min_idle_s && run_s > 0) {
      for (size_t q = run_first; q < end; ++q) t[q].idle = true;
    }
    run_s = 0;
  };
  for (size_t p = 0; p + 1 < t.size(); ++p) {
    const int64_t interval_s = t[p + 1].key - t[p].key;
    t[p].long_interval = interval_s > settings.max_sample_interval_s;
    const bool candidate = t[p].ignition == Ignition::kOn && !t[p].moving && !t[p].long_interval &&
                           interval_s <= settings.max_idle_gap_s;
    if (!candidate) {
      end_run(p);
      continue;
    }
    // Keys rise strictly, so run_s is 0 only while no run is open.
    if (run_s == 0) run_first = p;
    run_s += interval_s;
  }
  end_run(t.size() - 1);
}

void MarkTrips(const std::vector<TripSpan>& trips, Timeline* timeline) {
  Timeline& t = *timeline;
  for (size_t p = 0; p + 1 < t.size(); ++p) {
    if (t[p].long_interval) {
      t[p].kind = IntervalKind::kNoData;
    } else {
      t[p].kind = t[p].idle ? IntervalKind::kIdle : IntervalKind::kParked;
    }
  }
  for (size_t i = 0; i < trips.size(); ++i) {
    for (size_t p = trips[i].first; p <= trips[i].last; ++p) {
      t[p].trip = static_cast<int32_t>(i);
      // The last sample belongs to the trip, but the interval after it does not.
      if (p < trips[i].last && t[p].kind == IntervalKind::kParked)
        t[p].kind = IntervalKind::kDriving;
    }
  }
}

}  // namespace bbkconv
