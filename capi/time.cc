// Calendar fields to seconds since 1970, read as UTC.
#include <cstdint>

#include "bbkconv/bbk.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

bool IsMonth(uint16_t month) { return month >= 1 && month <= 12; }

// Days from 1970-01-01 to year-month-day in the proleptic Gregorian
// calendar, counting years from March so that the leap day falls last.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

extern "C" BBK_API int64_t bbk_time_to_seconds(const bbk_time_t* time) {
  if (time == nullptr || !IsMonth(time->month)) return BBK_TIME_INVALID;
  const int64_t days = DaysFromCivil(time->year, time->month, time->day);
  return days * kSecondsPerDay + time->hour * 3600 + time->minute * 60 + time->second;
}
