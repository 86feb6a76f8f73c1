/*
 * Collects the days touched by points, accounted intervals and alarm starts, then sorts them and
 * removes repeats. IndexOf relies on that order for its binary search, so it is usable only once
 * the constructor has finished.
 */
#include "analytics/day_list.h"

#include <algorithm>

namespace bbkconv {

bool IsAccountedInterval(const Timeline& timeline, size_t p) {
  const TimelineSample& s = timeline[p];
  // A long interval counts only when both its ends belong to the same trip. That case reads
  // position p + 1, so p must not be the last position.
  return !s.long_interval || (s.trip >= 0 && timeline[p + 1].trip == s.trip);
}

DayList::DayList(const DayCalendar& calendar, const std::vector<bbk_analysis_point_t>& points,
                 const Timeline& timeline, const std::vector<int64_t>& alarm_start_keys)
    : calendar_(calendar) {
  DaySpan day{};
  bool have_day = false;
  // Samples mostly come in time order: a day is looked up once per change.
  auto day_of = [&](int64_t key) {
    if (!have_day || !day.Holds(key)) {
      day = calendar_.DayOf(key);
      have_day = true;
    }
    return day;
  };
  for (const bbk_analysis_point_t& point : points) {
    if (point.time_key_s != BBK_TIME_INVALID) Add(day_of(point.time_key_s));
  }
  for (size_t p = 0; p + 1 < timeline.size(); ++p) {
    if (!IsAccountedInterval(timeline, p)) continue;
    DaySpan span = day_of(timeline[p].key);
    // An interval from day 3 into day 6 adds 4, 5 and 6. If the next sample falls exactly on a
    // day's first second, the loop stops before that day, since no part of the interval lies in
    // it.
    while (span.end_key < timeline[p + 1].key) {
      span = calendar_.After(span);
      Add(span);
    }
  }
  for (const int64_t key : alarm_start_keys) Add(calendar_.DayOf(key));
  // The removal below compares only neighbours, so equal days must first be brought together.
  std::sort(spans_.begin(), spans_.end(),
            [](const DaySpan& a, const DaySpan& b) { return a.day < b.day; });
  spans_.erase(std::unique(spans_.begin(), spans_.end(),
                           [](const DaySpan& a, const DaySpan& b) { return a.day == b.day; }),
               spans_.end());
}

void DayList::Add(const DaySpan& span) {
  // This drops only immediate repeats to keep the list short; the constructor removes the rest.
  if (spans_.empty() || spans_.back().day != span.day) spans_.push_back(span);
}

size_t DayList::IndexOf(int64_t key) const {
  const auto after =
      std::upper_bound(spans_.begin(), spans_.end(), key,
                       [](int64_t k, const DaySpan& span) { return k < span.start_key; });
  // A key before the first listed day has no candidate. Otherwise the candidate is the last day
  // starting at or before the key, and Holds must confirm it because the list can have gaps.
  if (after == spans_.begin()) return kNoDay;
  const size_t index = static_cast<size_t>(after - spans_.begin()) - 1;
  return spans_[index].Holds(key) ? index : kNoDay;
}

}  // namespace bbkconv
