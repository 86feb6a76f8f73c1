// The trips and stops of bbk_analytics.h from the trip spans of a timeline.
#ifndef BBKCONV_ANALYTICS_TRIP_SUMMARIES_H_
#define BBKCONV_ANALYTICS_TRIP_SUMMARIES_H_

#include <cstddef>
#include <vector>

#include "analytics/analysis_sample.h"
#include "analytics/places.h"
#include "analytics/timeline.h"
#include "analytics/trip_detector.h"
#include "bbkconv/bbk.h"
#include "bbkconv/bbk_analytics.h"

namespace bbkconv {

// A stop: the timeline samples first..last outside trips, between two trips
// (or before the first or after the last). Its time runs from span_from (the
// last sample of the trip before, else first) to span_to (the first sample
// of the trip after, else last), so that trips and stops follow each other
// without a hole wherever samples lie between them.
struct StopSpan {
  size_t first = 0;
  size_t last = 0;
  size_t span_from = 0;
  size_t span_to = 0;
};

// The stops of timeline, in time order; sets the stop of their samples.
// REQUIRES: MarkTrips ran with trips.
std::vector<StopSpan> FindStops(const std::vector<TripSpan>& trips, Timeline* timeline);

// The trip of span. REQUIRES: MarkTrips ran.
bbk_trip_t SummarizeTrip(const AnalysisSample* samples, const Timeline& timeline,
                         const Places& places, const TripSpan& span);

// The stop of span; ignition_known as the samples carry it.
bbk_stop_t SummarizeStop(const Timeline& timeline, const Places& places, const StopSpan& span,
                         bool ignition_known);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_TRIP_SUMMARIES_H_
