// The motion state machine: which runs of timeline samples are trips.
#ifndef BBKCONV_ANALYTICS_TRIP_DETECTOR_H_
#define BBKCONV_ANALYTICS_TRIP_DETECTOR_H_

#include <cstddef>
#include <vector>

#include "analytics/analysis_settings.h"
#include "analytics/timeline.h"

namespace bbkconv {

// A trip as timeline positions, first <= last.
struct TripSpan {
  size_t first = 0;
  size_t last = 0;
  bool truncated = false;  // still open at the end of the data
};

// The trips of timeline, in time order, as bbk_analytics.h's motion model
// finds them; a sample is in motion as InMotion says. A pending start is
// confirmed when the run of motion has lasted min_trip_duration_s or covered
// min_trip_distance_m; a pending stop when stillness has lasted
// min_stop_duration_s since its first still sample; the trip then ends at
// its last moving sample. The ignition turning off ends a trip at the
// sample before (the last with the ignition on); an interval of max_gap_s or
// more ends it at its last moving sample before the interval.
std::vector<TripSpan> DetectTrips(const Timeline& timeline, const AnalysisSettings& settings);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_TRIP_DETECTOR_H_
