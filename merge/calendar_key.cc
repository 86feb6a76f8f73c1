/*
 * Turns a calendar time into one sortable number through mktime, and compares dates by their
 * fields alone.
 */
#include <ctime>

#include "merge/merge_by_time.h"

namespace bbkconv {
namespace {

// The calendar range of the 64-bit conversion the keys have always used.
constexpr int kLastRepresentableYear = 3000;

}  // namespace

int64_t CalendarKey(const SYSTEMTIME& time) {
  std::tm calendar{};
  calendar.tm_sec = time.wSecond;
  calendar.tm_min = time.wMinute;
  calendar.tm_hour = time.wHour;
  calendar.tm_mday = time.wDay;
  calendar.tm_mon = time.wMonth - 1;
  calendar.tm_year = time.wYear - 1900;
  calendar.tm_wday = time.wDayOfWeek;
  calendar.tm_yday = 0;
  calendar.tm_isdst = 0;
  // mktime normalises calendar in place, so the year tested next is the carried one: month 13 of
  // 3000 becomes January 3001 and gives -1.
  const std::time_t seconds = std::mktime(&calendar);
  if (seconds < 0 || calendar.tm_year + 1900 > kLastRepresentableYear) return -1;
  return static_cast<int64_t>(seconds);
}

bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

}  // namespace bbkconv
