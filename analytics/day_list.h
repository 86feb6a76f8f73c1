// The calendar days an analysis reports: every day that holds a sample or an
// alarm's start, or that some accounted interval or trip reaches. A day that
// lies wholly inside a stretch without data is left out, so that a clock
// far off cannot make the list grow with the distance between two samples.
#ifndef BBKCONV_ANALYTICS_DAY_LIST_H_
#define BBKCONV_ANALYTICS_DAY_LIST_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analytics/day_calendar.h"
#include "analytics/timeline.h"
#include "bbkconv/bbk_analytics.h"

namespace bbkconv {

constexpr size_t kNoDay = static_cast<size_t>(-1);

// True when the interval from timeline position p to the next is accounted
// to a day: it has data, or it lies inside a trip.
bool IsAccountedInterval(const Timeline& timeline, size_t p);

class DayList {
 public:
  // REQUIRES: MarkTrips ran on timeline; calendar outlives the list.
  DayList(const DayCalendar& calendar, const std::vector<bbk_analysis_point_t>& points,
          const Timeline& timeline, const std::vector<int64_t>& alarm_start_keys);

  const std::vector<DaySpan>& spans() const { return spans_; }
  // The index of the listed day that holds key, or kNoDay.
  size_t IndexOf(int64_t key) const;
  const DayCalendar& calendar() const { return calendar_; }

 private:
  void Add(const DaySpan& span);

  const DayCalendar& calendar_;
  std::vector<DaySpan> spans_;
};

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_DAY_LIST_H_
