// Calendar dates and day counts in the proleptic Gregorian calendar, by
// 400-year eras counted from March so that the leap day falls last. Pure
// arithmetic: safe in a signal handler.
#ifndef BBKCONV_PLATFORM_CIVIL_DATE_H_
#define BBKCONV_PLATFORM_CIVIL_DATE_H_

#include <cstdint>

namespace bbkconv {

struct CivilDate {
  int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

// Days from 1970-01-01 to year-month-day. REQUIRES: 1 <= month <= 12.
constexpr int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// The date that lies days after 1970-01-01.
constexpr CivilDate CivilFromDays(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t day_of_era = z - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;
  const int month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  const int day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  return CivilDate{year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

static_assert(DaysFromCivil(1970, 1, 1) == 0, "the epoch is day 0");
static_assert(DaysFromCivil(2000, 3, 1) == 11017, "a leap century");
static_assert(CivilFromDays(11016).month == 2 && CivilFromDays(11016).day == 29, "2000-02-29");

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_CIVIL_DATE_H_
