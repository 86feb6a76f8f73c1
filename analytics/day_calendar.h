// The calendar days of the day zone, in time keys: where each begins and
// ends once the recorder clock's offset and the zone's are applied.
#ifndef BBKCONV_ANALYTICS_DAY_CALENDAR_H_
#define BBKCONV_ANALYTICS_DAY_CALENDAR_H_

#include <cstdint>

#include "analytics/zone_rules.h"

namespace bbkconv {

// One day: its number (days since 1970-01-01 of its date in the zone) and
// the time keys of its first second and of the next day's first second.
struct DaySpan {
  int64_t day = 0;
  int64_t start_key = 0;
  int64_t end_key = 0;
  bool Holds(int64_t key) const { return key >= start_key && key < end_key; }
};

class DayCalendar {
 public:
  // REQUIRES: zone outlives the calendar.
  DayCalendar(const ZoneRules& zone, int32_t clock_utc_offset_s)
      : zone_(zone), clock_utc_offset_s_(clock_utc_offset_s) {}

  // The day that holds the time key.
  DaySpan DayOf(int64_t key) const;
  // The day after span.
  DaySpan After(const DaySpan& span) const { return Span(span.day + 1); }

 private:
  // The first UTC second of day: the first whose local date is day or later,
  // which is later than local midnight on a day that begins with a shift.
  int64_t StartUtc(int64_t day) const;
  DaySpan Span(int64_t day) const;

  const ZoneRules& zone_;
  const int32_t clock_utc_offset_s_;
};

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_DAY_CALENDAR_H_
