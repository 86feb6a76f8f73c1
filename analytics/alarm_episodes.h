// The alarms of an analysis: records joined into episodes per type, and
// their tallies per day and type.
#ifndef BBKCONV_ANALYTICS_ALARM_EPISODES_H_
#define BBKCONV_ANALYTICS_ALARM_EPISODES_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "analytics/alarm_names.h"
#include "analytics/alarm_spans.h"
#include "analytics/day_list.h"
#include "analytics/places.h"
#include "analytics/timeline.h"
#include "bbkconv/bbk.h"
#include "bbkconv/bbk_analytics.h"

namespace bbkconv {

struct AlarmResults {
  std::vector<bbk_alarm_episode_t> episodes;  // by start, then type
  std::vector<bbk_alarm_tally_t> tallies;     // by day, then type
};

// Joins the records of each type into episodes as bbk_alarm_episode_t
// says, and tallies records and episodes on the day each starts. The names
// are appended to *names, which must outlive the results.
AlarmResults SummarizeAlarms(const std::vector<AlarmSpan>& alarms, const Timeline& timeline,
                             const Places& places, const DayList& days, int32_t max_join_s,
                             const InputNames& input_names, std::deque<std::string>* names);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_ALARM_EPISODES_H_
