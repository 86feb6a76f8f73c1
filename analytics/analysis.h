// One analysis of a vehicle's samples and alarms: the results bbk_analytics.h
// hands out, built once and read-only afterwards.
#ifndef BBKCONV_ANALYTICS_ANALYSIS_H_
#define BBKCONV_ANALYTICS_ANALYSIS_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "analytics/analysis_sample.h"
#include "analytics/analysis_settings.h"
#include "analytics/zone_rules.h"
#include "bbkconv/bbk.h"
#include "bbkconv/bbk_analytics.h"

namespace bbkconv {

struct Analysis {
  int32_t clock_utc_offset_s = 0;
  std::vector<bbk_trip_t> trips;
  std::vector<bbk_stop_t> stops;
  std::vector<bbk_day_summary_t> days;
  std::vector<bbk_alarm_tally_t> tallies;
  std::vector<bbk_alarm_episode_t> episodes;
  std::vector<bbk_analysis_point_t> points;
  // The alarm names that tallies and episodes point into; a deque keeps
  // each string where it is as others are added.
  std::deque<std::string> names;
};

// The zone whose midnights split the days: the named zone of settings or
// its fixed day offset. False, with *problem, when the name is refused or
// cannot be loaded.
bool ResolveDayZone(const AnalysisSettings& settings, ZoneRules* zone, std::string* problem);

// Analyzes count samples (in the order a file holds them), whose inputs
// are named input_names, and alarm_count alarms into *out, splitting days
// in zone. Linear in the samples, apart from sorting the alarms. REQUIRES:
// samples and alarms point to as many records as counted (or are null with
// a count of 0); *out is empty.
void Analyze(const AnalysisSample* samples, size_t count, const InputNames& input_names,
             const bbk_alarm_t* alarms, size_t alarm_count, const AnalysisSettings& settings,
             const ZoneRules& zone, Analysis* out);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_ANALYSIS_H_
