#include "records/time_text.h"

#include <cstdio>
#include <cstring>

#include "platform/log_line.h"

namespace bbkconv {
namespace {

constexpr char kParseInvalidTime[] = "***Parse Invalid Time:";

size_t Render(const char* format, const SYSTEMTIME& time, char (&text)[kTimeTextCapacity]) {
  const int length = std::snprintf(text, sizeof(text), format, time.wYear, time.wMonth, time.wDay,
                                   time.wHour, time.wMinute, time.wSecond);
  return length > 0 ? static_cast<size_t>(length) : 0;
}

}  // namespace

size_t FormatTimeText(const SYSTEMTIME& time, char (&text)[kTimeTextCapacity]) {
  return Render("%d-%02d-%02d %02d:%02d:%02d", time, text);
}

std::string FormatTimeText(const SYSTEMTIME& time) {
  char text[kTimeTextCapacity];
  return std::string(text, FormatTimeText(time, text));
}

std::string FormatTimeTextFourDigitYear(const SYSTEMTIME& time) {
  char text[kTimeTextCapacity];
  return std::string(text, Render("%04d-%02d-%02d %02d:%02d:%02d", time, text));
}

bool ParseTimeText(const char* text, SYSTEMTIME* time) {
  std::memset(time, 0, sizeof(*time));
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6) {
    LogLine(kParseInvalidTime, text);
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

}  // namespace bbkconv
