// The host's alarm records as spans of time keys.
#ifndef BBKCONV_ANALYTICS_ALARM_SPANS_H_
#define BBKCONV_ANALYTICS_ALARM_SPANS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bbkconv/bbk.h"

namespace bbkconv {

// One alarm record in time keys; end is never before start.
struct AlarmSpan {
  int32_t type = 0;
  int64_t start_key = 0;
  int64_t end_key = 0;
};

// The alarms whose start is a calendar time, in the order given; an end
// that is no time, or lies before the start, is taken as the start.
std::vector<AlarmSpan> AlarmSpansOf(const bbk_alarm_t* alarms, size_t count);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_ALARM_SPANS_H_
