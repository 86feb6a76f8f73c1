/*
 * Runs the whole analysis as a fixed sequence over one shared timeline. Clean-up fills the
 * timeline and the points, later steps mark idling, trips and stops on it, and the summaries read
 * those marks. Days are listed once trips are marked, and alarms come last because their tallies
 * need the day list. ResolveDayZone provides the zone that Analyze receives.
 */
#include "analytics/analysis.h"

#include <utility>

#include "analytics/alarm_episodes.h"
#include "analytics/alarm_names.h"
#include "analytics/alarm_spans.h"
#include "analytics/day_calendar.h"
#include "analytics/day_list.h"
#include "analytics/day_summaries.h"
#include "analytics/ignition.h"
#include "analytics/interval_marks.h"
#include "analytics/places.h"
#include "analytics/position_cleanup.h"
#include "analytics/timeline.h"
#include "analytics/trip_detector.h"
#include "analytics/trip_summaries.h"
#include "analytics/zone_database.h"

namespace bbkconv {

bool ResolveDayZone(const AnalysisSettings& settings, ZoneRules* zone, std::string* problem) {
  // Without a named zone the fixed offset is enough, so no zone is loaded and this path cannot
  // fail.
  if (!settings.named_zone) {
    *zone = ZoneRules(settings.day_utc_offset_s);
    return true;
  }
  const std::string& name = settings.day_time_zone;
  // Each failing case sets its own message and breaks to the shared false return; only a loaded
  // zone returns from inside the switch.
  switch (LoadNamedZone(name, zone)) {
    case ZoneLoad::kLoaded: return true;
    case ZoneLoad::kBadName: *problem = "options->day_time_zone is not a zone name"; break;
    case ZoneLoad::kNotFound: *problem = "unknown time zone \"" + name + "\""; break;
    case ZoneLoad::kMalformed:
      *problem = "the zone file of \"" + name + "\" cannot be read as one";
      break;
  }
  return false;
}

void Analyze(const AnalysisSample* samples, size_t count, const InputNames& input_names,
             const bbk_alarm_t* alarms, size_t alarm_count, const AnalysisSettings& settings,
             const ZoneRules& zone, Analysis* out) {
  Analysis& result = *out;
  result.clock_utc_offset_s = settings.clock_utc_offset_s;
  const std::vector<AlarmSpan> alarm_spans = AlarmSpansOf(alarms, alarm_count);
  // The ignition source draws on both samples and alarm spans, so the spans must be ready before
  // clean-up uses it.
  const IgnitionSource ignition(samples, count, alarm_spans);
  const bool ignition_known = ignition.known();
  Timeline timeline;
  CleanUpSamples(samples, count, settings, ignition, &result.points, &timeline);
  MarkIdle(settings, &timeline);
  const std::vector<TripSpan> trip_spans = DetectTrips(timeline, settings);
  // The trip marks must be on the timeline before the stops are sought and before the day list
  // decides which long intervals count.
  MarkTrips(trip_spans, &timeline);
  const std::vector<StopSpan> stop_spans = FindStops(trip_spans, &timeline);

  const Places places(samples, timeline);
  result.trips.reserve(trip_spans.size());
  for (const TripSpan& span : trip_spans) {
    result.trips.push_back(SummarizeTrip(samples, timeline, places, span));
  }
  result.stops.reserve(stop_spans.size());
  for (const StopSpan& span : stop_spans) {
    result.stops.push_back(SummarizeStop(timeline, places, span, ignition_known));
  }
  // The input field links a timeline sample to its point. A point with no timeline sample keeps
  // the indices clean-up left in it.
  for (const TimelineSample& s : timeline) {
    result.points[s.input].trip_index = s.trip;
    result.points[s.input].stop_index = s.stop;
  }

  std::vector<int64_t> alarm_starts;
  alarm_starts.reserve(alarm_spans.size());
  for (const AlarmSpan& alarm : alarm_spans) alarm_starts.push_back(alarm.start_key);

  const DayCalendar calendar(zone, settings.clock_utc_offset_s);
  const DayList days(calendar, result.points, timeline, alarm_starts);
  // The DayInputs temporary lives until this call returns, which is long enough because the
  // summaries come back by value.
  result.days = SummarizeDays(days, DayInputs{samples, result.points, timeline, result.trips,
                                              result.stops, alarm_starts, ignition_known});
  // Names go straight into the result's own deque, so the pointers in episodes and tallies remain
  // valid after the two vectors are moved.
  AlarmResults alarm_results =
      SummarizeAlarms(alarm_spans, timeline, places, days, settings.max_sample_interval_s,
                      input_names, &result.names);
  result.episodes = std::move(alarm_results.episodes);
  result.tallies = std::move(alarm_results.tallies);
}

}  // namespace bbkconv
