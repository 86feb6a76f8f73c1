// Calendar days from and to day numbers of the proleptic Gregorian calendar.
#include "civil_time.h"

namespace bbkconv_python {
namespace {

constexpr int64_t kNanosPerSecond = 1000000000;
constexpr int64_t kNanosPerMilli = 1000000;
constexpr int64_t kSecondsPerDay = 86400;
// The seconds datetime64[ns] holds either way, less a margin for the
// milliseconds (at most 65535 of them) added after the check.
constexpr int64_t kMaxSeconds = INT64_MAX / kNanosPerSecond - 66;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Year, month and day of a day number (days since 1970-01-01), by the
// 400-year era arithmetic that needs no tables.
void CivilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day) {
  days += 719468;
  const int64_t era = FloorDiv(days, 146097);
  const unsigned day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  *day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  *month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  *year = static_cast<int64_t>(year_of_era) + era * 400 + (*month <= 2);
}

}  // namespace

int64_t TimeToNanoseconds(const bbk_time_t& time) {
  const int64_t seconds = bbk_time_to_seconds(&time);
  if (seconds == BBK_TIME_INVALID || seconds > kMaxSeconds || seconds < -kMaxSeconds) {
    return kNotATime;
  }
  return seconds * kNanosPerSecond + int64_t{time.millisecond} * kNanosPerMilli;
}

int64_t KeyToNanoseconds(int64_t key_s) {
  if (key_s > kMaxSeconds || key_s < -kMaxSeconds) return kNotATime;
  return key_s * kNanosPerSecond;
}

bbk_time_t NanosecondsToTime(int64_t ns) {
  bbk_time_t time{};
  if (ns == kNotATime) return time;
  const int64_t seconds = FloorDiv(ns, kNanosPerSecond);
  const int64_t days = FloorDiv(seconds, kSecondsPerDay);
  const int64_t second_of_day = seconds - days * kSecondsPerDay;
  int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days, &year, &month, &day);
  // Years before 1 or past 65535 have no place in the record; they stay
  // the zero time.
  if (year < 1 || year > UINT16_MAX) return time;
  time.year = static_cast<uint16_t>(year);
  time.month = static_cast<uint16_t>(month);
  time.day = static_cast<uint16_t>(day);
  time.hour = static_cast<uint16_t>(second_of_day / 3600);
  time.minute = static_cast<uint16_t>(second_of_day / 60 % 60);
  time.second = static_cast<uint16_t>(second_of_day % 60);
  time.millisecond = static_cast<uint16_t>((ns - seconds * kNanosPerSecond) / kNanosPerMilli);
  return time;
}

}  // namespace bbkconv_python
