// The per-day summaries of an analysis: time accounting, distance and
// speeds, counts, temperatures and the odometer, each day on its own.
#ifndef BBKCONV_ANALYTICS_DAY_SUMMARIES_H_
#define BBKCONV_ANALYTICS_DAY_SUMMARIES_H_

#include <cstdint>
#include <vector>

#include "analytics/analysis_sample.h"
#include "analytics/day_list.h"
#include "analytics/timeline.h"
#include "bbkconv/bbk.h"
#include "bbkconv/bbk_analytics.h"

namespace bbkconv {

struct DayInputs {
  const AnalysisSample* samples;
  const std::vector<bbk_analysis_point_t>& points;
  const Timeline& timeline;
  const std::vector<bbk_trip_t>& trips;
  const std::vector<bbk_stop_t>& stops;
  const std::vector<int64_t>& alarm_start_keys;
  bool ignition_known;
};

// One summary per day of days, in order. Each interval between two samples
// is split at midnight, its seconds going to driving, idle or parked as its
// kind says and a trip's distance in proportion to the seconds; what no
// interval with data covers is no data, so the four add up to the day's
// length. Distance and the odometer's check are those of trips.
std::vector<bbk_day_summary_t> SummarizeDays(const DayList& days, const DayInputs& in);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_DAY_SUMMARIES_H_
