/*
 * Converts single fields between a packed binary record and CSV text, driven by a CsvColumn that
 * gives type, offset and size. FormatCsvValue loads a field and prints it; ParseCsvValue sends the
 * text to the time, real or integer reader, or copies it into a text slot. The readers check the
 * whole text first and store only on success, which leaves the field untouched on failure.
 * Formatting and parsing are a pair: a change to the form of one needs the same change in the
 * other, or written files stop reading back.
 */
#include "csv_value.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "bbkconv/bbk.h"
#include "bbkconv/system_time.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr double kMaxLatitude = 90.0;
constexpr double kMaxLongitude = 180.0;
constexpr int kMaxYear = 9999;
// The -1 drops the NUL that sizeof counts, giving 19 characters here and 4 for the milliseconds.
constexpr size_t kTimeLength = sizeof("YYYY-MM-DD HH:MM:SS") - 1;
constexpr size_t kMillisecondsLength = sizeof(".mmm") - 1;
constexpr char kTimeExpected[] = "a calendar time YYYY-MM-DD HH:MM:SS";
constexpr char kMillisecondTimeExpected[] = "a calendar time YYYY-MM-DD HH:MM:SS[.mmm]";

struct Calendar {
  int year, month, day, hour, minute, second, millisecond;
};

// Record fields are read and written by copying bytes, since the packed
// layouts do not align every field.
template <typename T>
T Load(const void* record, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof(T));
  return value;
}
template <typename T>
void Store(void* record, size_t offset, T value) {
  std::memcpy(static_cast<char*>(record) + offset, &value, sizeof(T));
}

// The number of the n digits at text[at], or -1 when one is no digit.
int Digits(const std::string& text, size_t at, size_t n) {
  int value = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A record that carries no time holds zero in every field, which is
// written as it is and so read back as well.
bool IsZeroTime(const Calendar& c) {
  return c.year == 0 && c.month == 0 && c.day == 0 && c.hour == 0 && c.minute == 0 &&
         c.second == 0 && c.millisecond == 0;
}

bool IsCalendarTime(const Calendar& c) {
  if (IsZeroTime(c)) return true;
  // The parts are known not to be negative here, so hour, minute and second need only an upper
  // limit. The order of the tests matters: month must be 1 to 12 before DaysInMonth uses it as an
  // index. 2023-02-29 fails, as February of that year ends at 28.
  return c.year >= 1 && c.year <= kMaxYear && c.month >= 1 && c.month <= 12 && c.day >= 1 &&
         c.day <= DaysInMonth(c.year, c.month) && c.hour <= 23 && c.minute <= 59 && c.second <= 59;
}

// "YYYY-MM-DD HH:MM:SS", then ".mmm" when milliseconds are allowed.
bool ParseCalendar(const std::string& text, bool milliseconds, Calendar* c) {
  // With milliseconds allowed the text has 19 or 23 characters, otherwise 19 only; a fraction of
  // one or two digits fails by its length. This check also keeps the fixed positions read by
  // Digits inside the text.
  const bool with_ms = milliseconds && text.size() == kTimeLength + kMillisecondsLength;
  if (text.size() != kTimeLength && !with_ms) return false;
  static constexpr char kPattern[] = "0000-00-00 00:00:00";
  for (size_t i = 0; i < kTimeLength; ++i) {
    // A 0 in the pattern marks a place for a digit, which Digits checks later; the other
    // characters must match exactly.
    if (kPattern[i] != '0' && text[i] != kPattern[i]) return false;
  }
  if (with_ms && text[kTimeLength] != '.') return false;
  *c = Calendar{Digits(text, 0, 4),
                Digits(text, 5, 2),
                Digits(text, 8, 2),
                Digits(text, 11, 2),
                Digits(text, 14, 2),
                Digits(text, 17, 2),
                with_ms ? Digits(text, kTimeLength + 1, 3) : 0};
  const int fields[] = {c->year, c->month, c->day, c->hour, c->minute, c->second, c->millisecond};
  // Digits gives -1 for a part with a non-digit. This has to be caught before IsCalendarTime,
  // which sets no lower limit for hour, minute and second.
  for (int f : fields) {
    if (f < 0) return false;
  }
  return IsCalendarTime(*c);
}

// Collects the magnitude without its sign, then compares it with the limit on that side. A plus
// sign and blanks are refused, and so is a minus where min is 0, since it then reaches the digit
// loop. *value is set only on success.
bool ParseInteger(const std::string& text, int64_t min, int64_t max, int64_t* value) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-' && min < 0;
  if (negative) at = 1;
  // Refuses an empty text and a lone minus. The largest uint64_t has 20 digits; leading zeros
  // count towards that number too.
  if (at == text.size() || text.size() - at > 20) return false;
  uint64_t magnitude = 0;
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // Tested before multiplying, so that magnitude * 10 + digit cannot wrap round.
    if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  // min + 1 is negated because -INT64_MIN does not fit an int64_t. For a min of -128 this gives
  // 127 + 1 = 128, so -128 passes and -129 does not.
  const uint64_t limit =
      negative ? static_cast<uint64_t>(-(min + 1)) + 1 : static_cast<uint64_t>(max);
  if (magnitude > limit) return false;
  *value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// strtof for floats, so that the nine digits written read back to the
// same float without a detour through double rounding.
template <typename T>
bool ParseReal(const std::string& text, T (*convert)(const char*, char**), T* value) {
  // strtod and strtof skip leading white space, so it is ruled out first. The end pointer then
  // rejects trailing characters and an embedded NUL, and isfinite rejects inf, nan and values that
  // overflow, such as 1e999.
  if (text.empty() || text.find_first_of(" \t\r\n\f\v") != std::string::npos) return false;
  char* end = nullptr;
  const T v = convert(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

struct IntegerRange {
  int64_t min, max;
};

IntegerRange RangeOf(CsvType type) {
  switch (type) {
    case CsvType::kU8: return {0, UINT8_MAX};
    case CsvType::kI8: return {INT8_MIN, INT8_MAX};
    case CsvType::kU16: return {0, UINT16_MAX};
    case CsvType::kU32: return {0, UINT32_MAX};
    case CsvType::kI32: return {INT32_MIN, INT32_MAX};
    // Serves kI64; ParseCsvValue sends the time, real and text types elsewhere.
    default: return {INT64_MIN, INT64_MAX};
  }
}

bool ParseIntegerField(const CsvColumn& column, const std::string& text, void* record,
                       std::string* expected) {
  const IntegerRange range = RangeOf(column.type);
  int64_t v = 0;
  if (!ParseInteger(text, range.min, range.max, &v)) {
    *expected =
        "a whole number from " + std::to_string(range.min) + " to " + std::to_string(range.max);
    return false;
  }
  // The range check above makes each narrowing cast exact. The width stored has to match the
  // column's type, or bytes of the neighbouring field would be overwritten.
  switch (column.type) {
    case CsvType::kU8: Store(record, column.offset, static_cast<uint8_t>(v)); break;
    case CsvType::kI8: Store(record, column.offset, static_cast<int8_t>(v)); break;
    case CsvType::kU16: Store(record, column.offset, static_cast<uint16_t>(v)); break;
    case CsvType::kU32: Store(record, column.offset, static_cast<uint32_t>(v)); break;
    case CsvType::kI32: Store(record, column.offset, static_cast<int32_t>(v)); break;
    default: Store(record, column.offset, v); break;
  }
  return true;
}

bool ParseRealField(const CsvColumn& column, const std::string& text, void* record,
                    std::string* expected) {
  // Floats return from this branch, so the latitude and longitude limits below apply to double
  // columns only.
  if (column.type == CsvType::kFloat) {
    float f = 0;
    if (!ParseReal<float>(text, &std::strtof, &f)) {
      *expected = "a number in single precision";
      return false;
    }
    Store(record, column.offset, f);
    return true;
  }
  const double bound = column.role == CsvRole::kLatitude    ? kMaxLatitude
                       : column.role == CsvRole::kLongitude ? kMaxLongitude
                                                            : 0;
  double d = 0;
  const bool read = ParseReal<double>(text, &std::strtod, &d);
  // A bound of 0 means no limit. With a limit, unreadable text and a number out of range get the
  // same message, such as "a number from -90 to 90".
  if (bound > 0 && (!read || d < -bound || d > bound)) {
    *expected = "a number from -" + std::to_string(static_cast<int>(bound)) + " to " +
                std::to_string(static_cast<int>(bound));
    return false;
  }
  if (!read) {
    *expected = "a number";
    return false;
  }
  Store(record, column.offset, d);
  return true;
}

bool ParseTimeField(const CsvColumn& column, const std::string& text, void* record,
                    std::string* expected) {
  const bool milliseconds = column.type == CsvType::kTime;
  Calendar c{};
  if (!ParseCalendar(text, milliseconds, &c)) {
    *expected = milliseconds ? kMillisecondTimeExpected : kTimeExpected;
    return false;
  }
  if (milliseconds) {
    bbk_time_t t{};
    t.year = static_cast<uint16_t>(c.year);
    t.month = static_cast<uint16_t>(c.month);
    t.day = static_cast<uint16_t>(c.day);
    t.hour = static_cast<uint16_t>(c.hour);
    t.minute = static_cast<uint16_t>(c.minute);
    t.second = static_cast<uint16_t>(c.second);
    t.millisecond = static_cast<uint16_t>(c.millisecond);
    Store(record, column.offset, t);
    return true;
  }
  // The whole struct is stored, so members not set below become 0 in the record rather than
  // keeping an old value.
  SYSTEMTIME t{};
  t.wYear = static_cast<uint16_t>(c.year);
  t.wMonth = static_cast<uint16_t>(c.month);
  t.wDay = static_cast<uint16_t>(c.day);
  t.wHour = static_cast<uint16_t>(c.hour);
  t.wMinute = static_cast<uint16_t>(c.minute);
  t.wSecond = static_cast<uint16_t>(c.second);
  Store(record, column.offset, t);
  return true;
}

std::string FormatTime(const void* record, const CsvColumn& column) {
  char text[64];
  if (column.type == CsvType::kSystemTime) {
    const SYSTEMTIME t = Load<SYSTEMTIME>(record, column.offset);
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
  }
  const bbk_time_t t = Load<bbk_time_t>(record, column.offset);
  const int n = std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month,
                              t.day, t.hour, t.minute, t.second);
  // Left out when 0, so such a time keeps the 19-character form; 7 milliseconds print as .007, the
  // three digits ParseCalendar expects.
  if (t.millisecond != 0 && n > 0) {
    std::snprintf(text + n, sizeof(text) - static_cast<size_t>(n), ".%03u", t.millisecond);
  }
  return text;
}

}  // namespace

std::string FormatCsvValue(const CsvColumn& column, const void* record) {
  char text[64];
  switch (column.type) {
    case CsvType::kSystemTime:
    case CsvType::kTime: return FormatTime(record, column);
    case CsvType::kU8: return std::to_string(Load<uint8_t>(record, column.offset));
    case CsvType::kI8: return std::to_string(Load<int8_t>(record, column.offset));
    case CsvType::kU16: return std::to_string(Load<uint16_t>(record, column.offset));
    case CsvType::kU32: return std::to_string(Load<uint32_t>(record, column.offset));
    case CsvType::kI32: return std::to_string(Load<int32_t>(record, column.offset));
    case CsvType::kI64: return std::to_string(Load<int64_t>(record, column.offset));
    case CsvType::kFloat:
      // Nine significant digits are enough to identify a float, and the seventeen used below a
      // double.
      std::snprintf(text, sizeof(text), "%.9g", Load<float>(record, column.offset));
      return text;
    case CsvType::kDouble:
      std::snprintf(text, sizeof(text), "%.17g", Load<double>(record, column.offset));
      return text;
    case CsvType::kText: {
      const char* slot = static_cast<const char*>(record) + column.offset;
      // strnlen stops at the end of the slot, so a slot filled without a NUL is still read within
      // its bounds.
      return std::string(slot, strnlen(slot, column.size));
    }
  }
  return std::string();
}

bool ParseCsvValue(const CsvColumn& column, const std::string& text, void* record,
                   std::string* expected) {
  switch (column.type) {
    case CsvType::kSystemTime:
    case CsvType::kTime: return ParseTimeField(column, text, record, expected);
    case CsvType::kFloat:
    case CsvType::kDouble: return ParseRealField(column, text, record, expected);
    case CsvType::kText: {
      // The slot needs room for the closing NUL, so one of 16 bytes takes at most 15. An embedded
      // NUL would cut the text short when it is formatted again.
      if (text.size() >= column.size || text.find('\0') != std::string::npos) {
        *expected = "a text of at most " + std::to_string(column.size - 1) + " bytes, no NUL";
        return false;
      }
      char* slot = static_cast<char*>(record) + column.offset;
      // Clearing the whole slot supplies the NUL and leaves no bytes of an earlier, longer text.
      std::memset(slot, 0, column.size);
      std::memcpy(slot, text.data(), text.size());
      return true;
    }
    default: return ParseIntegerField(column, text, record, expected);
  }
}

}  // namespace tools
}  // namespace bbkconv
