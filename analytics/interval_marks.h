// What each interval between two timeline samples was: data or none, idling
// or not, and, once the trips are known, driving, idle or parked.
#ifndef BBKCONV_ANALYTICS_INTERVAL_MARKS_H_
#define BBKCONV_ANALYTICS_INTERVAL_MARKS_H_

#include <vector>

#include "analytics/analysis_settings.h"
#include "analytics/timeline.h"
#include "analytics/trip_detector.h"

namespace bbkconv {

// Sets long_interval and idle of every sample but the last. An interval is
// idle when its sample has the ignition on and is not moving, it is at most
// max_idle_gap_s and max_sample_interval_s long, and the run of such
// intervals it belongs to lasts min_idle_s or more.
void MarkIdle(const AnalysisSettings& settings, Timeline* timeline);

// Sets kind of every sample but the last: kNoData for a long interval, else
// kIdle when idle, else kDriving inside a trip (from its first sample up to
// its last) and kParked outside. Sets the trip of each sample of a trip.
// REQUIRES: MarkIdle ran; trips as DetectTrips returns them.
void MarkTrips(const std::vector<TripSpan>& trips, Timeline* timeline);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_INTERVAL_MARKS_H_
