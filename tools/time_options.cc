/*
 * Parses the time window and UTC offset options and converts calendar times to and from seconds
 * since 1970. Both directions rest on a pair of day-count functions that work in 400-year eras
 * with years starting in March. Parsers write their result only on success, so a caller's value
 * survives a rejected text.
 */
#include "time_options.h"

#include <cstdio>

#include "time_text.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kMaxOffsetSeconds = 14 * 3600;
constexpr int32_t kDayEndKey = 235959;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Two digits at text[at], as a number.
bool TwoDigits(const std::string& text, size_t at, int* value) {
  if (at + 2 > text.size() || !IsDigit(text[at]) || !IsDigit(text[at + 1])) return false;
  *value = (text[at] - '0') * 10 + (text[at + 1] - '0');
  return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // spares the month formula a leap-year case.
  y -= m <= 2 ? 1 : 0;
  // Integer division truncates toward zero; the shift by 399 makes it round down for negative
  // years, so yoe stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Months run from March = 0 to February = 11. For 1 January the month number is 10 and (153 * 10
  // + 2) / 5 = 306, the days from 1 March to 31 December.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For 1970-01-01
  // era is 4 and doe is 135080, so the sum is 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. On an era's last day, doe 146096, this gives
  // 145999 / 365 = 399; the plain quotient would be 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

}  // namespace

bool TimeWindow::Holds(const SYSTEMTIME& t) const {
  if (!set) return true;
  const int32_t key = TimeKey(t);
  return key >= range.start && key <= range.end;
}

bool ParseClockTime(const std::string& text, int32_t* key) {
  int h = 0, m = 0, s = 0;
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  if (!TwoDigits(text, 0, &h) || !TwoDigits(text, 3, &m) || !TwoDigits(text, 6, &s)) return false;
  if (h > 23 || m > 59 || s > 59) return false;
  *key = h * 10000 + m * 100 + s;
  return true;
}

bool MakeTimeWindow(const std::string& from, const std::string& to, TimeWindow* window,
                    std::string* error) {
  // The window is left untouched here, so a fresh one stays unset and holds every time.
  if (from.empty() && to.empty()) return true;
  TimeRange range{0, kDayEndKey};
  if (!from.empty() && !ParseClockTime(from, &range.start)) {
    *error = "--from: expected HH:MM:SS, got '" + from + "'";
    return false;
  }
  if (!to.empty() && !ParseClockTime(to, &range.end)) {
    *error = "--to: expected HH:MM:SS, got '" + to + "'";
    return false;
  }
  // A window cannot run past midnight: 22:00:00 to 06:00:00 compares 220000 with 60000 and is
  // refused. Equal ends are accepted and hold that one second.
  if (range.start > range.end) {
    *error = "--from " + from + " lies after --to " + to;
    return false;
  }
  window->set = true;
  window->range = range;
  return true;
}

bool ParseUtcOffset(const std::string& text, int32_t* seconds) {
  size_t at = 0;
  int sign = 1;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    sign = text[0] == '-' ? -1 : 1;
    at = 1;
  }
  int hours = 0, minutes = 0;
  if (!TwoDigits(text, at, &hours)) return false;
  at += 2;
  if (at < text.size()) {
    // The size test rejects anything after the minutes, so "+08:00x" fails.
    if (text[at] != ':' || !TwoDigits(text, at + 1, &minutes) || at + 3 != text.size()) {
      return false;
    }
  }
  if (minutes > 59) return false;
  // "-03:30" gives 12600 here and -12600 once signed. The limit applies to the unsigned total:
  // "14:00" is 50400 and passes, "14:01" is 50460 and fails.
  const int32_t total = hours * 3600 + minutes * 60;
  if (total > kMaxOffsetSeconds) return false;
  *seconds = sign * total;
  return true;
}

int64_t SecondsSinceEpoch(const SYSTEMTIME& t) {
  return DaysFromCivil(t.wYear, t.wMonth, t.wDay) * kSecondsPerDay + t.wHour * 3600 +
         t.wMinute * 60 + t.wSecond;
}

std::string FormatUtc(const SYSTEMTIME& t, int32_t offset_seconds) {
  return FormatUtcSeconds(SecondsSinceEpoch(t) - offset_seconds);
}

std::string FormatUtcSeconds(int64_t utc) {
  int64_t days = utc / kSecondsPerDay;
  int64_t rest = utc % kSecondsPerDay;
  // The remainder takes the sign of utc, so times before 1970 borrow a day: -1 becomes day -1 with
  // 86399 seconds, which is 1969-12-31T23:59:59Z.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  int64_t year = 0;
  int month = 0, day = 0;
  CivilFromDays(days, &year, &month, &day);
  char text[48];
  std::snprintf(text, sizeof(text), "%04lld-%02d-%02dT%02d:%02d:%02dZ",
                static_cast<long long>(year), month, day, static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return text;
}

}  // namespace tools
}  // namespace bbkconv
