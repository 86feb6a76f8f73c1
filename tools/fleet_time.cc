/*
 * Renders time keys, durations and dates as text. Keys are split by integer arithmetic alone,
 * without the C library's time functions, so the machine's time zone has no effect on the result.
 */
#include "fleet_time.h"

#include <cstdio>

namespace bbkconv {
namespace tools {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

struct CivilTime {
  int64_t year;
  int month, day, hour, minute, second;
};

// The proleptic Gregorian calendar time of a count of seconds since 1970.
CivilTime CivilOfKey(int64_t key_s) {
  // Division truncates toward zero, so a key before 1970 needs the correction below: -1 gives day
  // 0 and rest -1, which become day -1 and rest 86399, or 1969-12-31 23:59:59.
  int64_t days = key_s / kSecondsPerDay;
  int64_t rest = key_s % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  // Days are counted from 1 March of year 0, which puts the leap day at the end of a year. The
  // calendar repeats every 400 years, or 146097 days. Key 0 gives era 4, year 369 of it and day
  // 306, which is 1 January 1970.
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CivilTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March as 0, so 10 and 11 are January and February and belong to the next
  // calendar year.
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

}  // namespace

std::string FormatTimeKey(int64_t key_s) {
  const CivilTime t = CivilOfKey(key_s);
  char text[48];
  std::snprintf(text, sizeof(text), "%04lld-%02d-%02d %02d:%02d:%02d",
                static_cast<long long>(t.year), t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

std::string FormatClockOfKey(int64_t key_s) {
  const CivilTime t = CivilOfKey(key_s);
  char text[8];
  std::snprintf(text, sizeof(text), "%02d:%02d", t.hour, t.minute);
  return text;
}

std::string FormatDuration(int64_t seconds) {
  // The sign is written separately because the hours may be 0: -65 gives "-0:01:05".
  const bool negative = seconds < 0;
  // The magnitude as unsigned, so that the most negative value has one.
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
  char text[40];
  std::snprintf(text, sizeof(text), "%s%llu:%02u:%02u", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 3600),
                static_cast<unsigned>(magnitude / 60 % 60), static_cast<unsigned>(magnitude % 60));
  return text;
}

std::string FormatDate(int32_t year, int32_t month, int32_t day) {
  char text[40];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d", year, month, day);
  return text;
}

}  // namespace tools
}  // namespace bbkconv
