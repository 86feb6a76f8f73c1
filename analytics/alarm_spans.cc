/*
 * Converts each record's two times to seconds and skips a record whose start has no such value, so
 * the result can be shorter than count and its indices need not match those of alarms.
 */
#include "analytics/alarm_spans.h"

#include <algorithm>

namespace bbkconv {

std::vector<AlarmSpan> AlarmSpansOf(const bbk_alarm_t* alarms, size_t count) {
  std::vector<AlarmSpan> spans;
  spans.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const int64_t start = bbk_time_to_seconds(&alarms[i].start);
    if (start == BBK_TIME_INVALID) continue;
    const int64_t end = bbk_time_to_seconds(&alarms[i].end);
    spans.push_back(AlarmSpan{alarms[i].type, start, std::max(start, end)});
  }
  return spans;
}

}  // namespace bbkconv
