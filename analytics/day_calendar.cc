#include "analytics/day_calendar.h"

#include <algorithm>

namespace bbkconv {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

int64_t DayCalendar::StartUtc(int64_t day) const {
  const int64_t midnight = day * kSecondsPerDay;
  // Before this no offset can reach local midnight; walk the zone's
  // segments from there and take the first second at or past it.
  int64_t from = midnight - kMaxZoneOffsetSeconds - 1;
  int32_t offset = zone_.OffsetAt(from);
  const int64_t last = midnight + kMaxZoneOffsetSeconds + 1;
  while (true) {
    ZoneChange change;
    const bool more = zone_.NextChange(from, &change);
    const int64_t candidate = std::max(from, midnight - offset);
    if (!more || candidate < change.at_utc || from > last) return candidate;
    from = change.at_utc;
    offset = change.offset_s;
  }
}

DaySpan DayCalendar::Span(int64_t day) const {
  return DaySpan{day, StartUtc(day) + clock_utc_offset_s_, StartUtc(day + 1) + clock_utc_offset_s_};
}

DaySpan DayCalendar::DayOf(int64_t key) const {
  const int64_t utc = key - clock_utc_offset_s_;
  DaySpan span = Span(FloorDiv(utc + zone_.OffsetAt(utc), kSecondsPerDay));
  while (key < span.start_key) span = Span(span.day - 1);
  while (key >= span.end_key) span = After(span);
  return span;
}

}  // namespace bbkconv
