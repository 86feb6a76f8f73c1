/*
 * Converts calendar times to sortable time-of-day keys and to and from text, without checking that
 * the fields form a real date.
 */
#include "time_text.h"

#include <cstdio>
#include <cstring>

namespace bbkconv {
namespace tools {

int32_t TimeKey(const SYSTEMTIME& time) {
  // 07:08:09 gives 70809. Minutes and seconds below 100 keep key order the same as clock order.
  return time.wHour * 10000 + time.wMinute * 100 + time.wSecond;
}

std::string FormatTimeText(const SYSTEMTIME& time) {
  // Every field is at most 5 digits.
  char text[40];
  std::snprintf(text, sizeof(text), "%d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth,
                time.wDay, time.wHour, time.wMinute, time.wSecond);
  return text;
}

bool ParseTimeText(const std::string& text, SYSTEMTIME* time) {
  // Cleared first and filled only after all six numbers match, so a failed read leaves no partial
  // time.
  std::memset(time, 0, sizeof(*time));
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute,
                  &second) != 6) {
    return false;
  }
  time->wYear = static_cast<uint16_t>(year);
  time->wMonth = static_cast<uint16_t>(month);
  time->wDay = static_cast<uint16_t>(day);
  time->wHour = static_cast<uint16_t>(hour);
  time->wMinute = static_cast<uint16_t>(minute);
  time->wSecond = static_cast<uint16_t>(second);
  return true;
}

}  // namespace tools
}  // namespace bbkconv
