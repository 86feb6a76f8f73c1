#include "records/time_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/log_line.h"

namespace bbkconv {
namespace {

constexpr char kParseInvalidTime[] = "***Parse Invalid Time:";

// Puts value in decimal, zero-padded to at least width digits (at most 5),
// as printf's "%0*d" renders a 16-bit field; returns the end.
char* PutField(uint16_t value, int width, char* out) {
  char reversed[5];
  int length = 0;
  unsigned rest = value;
  do {
    reversed[length++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (length < width) reversed[length++] = '0';
  while (length > 0) *out++ = reversed[--length];
  return out;
}

// The text of "%0*d-%02d-%02d %02d:%02d:%02d" with the year's width, by
// hand: records are many, and a formatted print costs each a good part of
// its encoding.
size_t Render(int year_width, const SYSTEMTIME& time, char (&text)[kTimeTextCapacity]) {
  static_assert(kTimeTextCapacity > 6 * 5 + 5, "six 5-digit fields and their separators fit");
  char* out = PutField(time.wYear, year_width, text);
  *out++ = '-';
  out = PutField(time.wMonth, 2, out);
  *out++ = '-';
  out = PutField(time.wDay, 2, out);
  *out++ = ' ';
  out = PutField(time.wHour, 2, out);
  *out++ = ':';
  out = PutField(time.wMinute, 2, out);
  *out++ = ':';
  out = PutField(time.wSecond, 2, out);
  *out = '\0';
  return static_cast<size_t>(out - text);
}

// Reads a run of 1 to 9 digits at *text, advancing past it.
bool TakeDigits(const char** text, int* value) {
  constexpr int kMaxDigits = 9;  // always fits an int
  const char* p = *text;
  int digits = 0;
  int v = 0;
  while (*p >= '0' && *p <= '9') {
    if (++digits > kMaxDigits) return false;
    v = v * 10 + (*p - '0');
    ++p;
  }
  if (digits == 0) return false;
  *text = p;
  *value = v;
  return true;
}

// The common text "Y-M-D h:m:s", digits only, with exactly these separators:
// read by hand with the result the pattern gives it. Anything else (signs,
// white space, long numbers) is left to the pattern itself.
bool ParsePlainTimeText(const char* text, int (&fields)[6]) {
  constexpr char kSeparators[] = {'-', '-', ' ', ':', ':'};
  const char* p = text;
  for (int i = 0; i < 6; ++i) {
    if (i > 0 && *p++ != kSeparators[i - 1]) return false;
    if (!TakeDigits(&p, &fields[i])) return false;
  }
  return true;
}

}  // namespace

size_t FormatTimeText(const SYSTEMTIME& time, char (&text)[kTimeTextCapacity]) {
  return Render(1, time, text);
}

std::string FormatTimeText(const SYSTEMTIME& time) {
  char text[kTimeTextCapacity];
  return std::string(text, FormatTimeText(time, text));
}

std::string FormatTimeTextFourDigitYear(const SYSTEMTIME& time) {
  char text[kTimeTextCapacity];
  return std::string(text, Render(4, time, text));
}

bool ParseTimeText(const char* text, SYSTEMTIME* time) {
  std::memset(time, 0, sizeof(*time));
  int fields[6] = {};
  int& year = fields[0];
  int& month = fields[1];
  int& day = fields[2];
  int& hour = fields[3];
  int& minute = fields[4];
  int& second = fields[5];
  if (!ParsePlainTimeText(text, fields) &&
      std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6) {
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
