/*
 * Parses a POSIX TZ rule and derives UTC offsets and change times from it. A one-pass parser fills
 * a fresh rule, which replaces the object's own only when the whole text fits. OffsetAt and
 * NextChange then compute the change moments of the years they need through LocalSeconds, on day
 * numbers counted from 1970.
 */
#include "analytics/posix_zone_rule.h"

#include <cctype>
#include <cstddef>

#include "platform/civil_date.h"

namespace bbkconv {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int kMaxOffsetHours = 24;
constexpr int kMaxTimeHours = 167;

// Reads the rule's text from left to right; each Read* consumes what it
// reads and returns false on text that does not fit.
class PosixRuleParser {
 public:
  explicit PosixRuleParser(std::string_view text) : text_(text) {}

  bool ReadRule(PosixZoneRule* rule) {
    int32_t west_s = 0;
    if (!ReadName() || !ReadSigned(kMaxOffsetHours, &west_s)) return false;
    // The text counts west of UTC and the rule east, so the -1 of "CET-1" reads as -3600 and is
    // stored as 3600.
    rule->std_offset_s_ = -west_s;
    if (AtEnd()) return true;
    if (!ReadName()) return false;
    rule->has_dst_ = true;
    rule->dst_offset_s_ = rule->std_offset_s_ + 3600;
    if (!AtEnd() && Peek() != ',') {
      if (!ReadSigned(kMaxOffsetHours, &west_s)) return false;
      rule->dst_offset_s_ = -west_s;
    }
    return Take(',') && ReadMoment(&rule->start_) && Take(',') && ReadMoment(&rule->end_) &&
           AtEnd();
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  // The '\0' at the end matches no expected character, so the readers stop there without bounds
  // checks of their own.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  static bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
  static bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

  bool ReadName() {
    const size_t begin = pos_;
    if (Take('<')) {
      while (!AtEnd() &&
             (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '+' || Peek() == '-')) {
        ++pos_;
      }
      // The opening bracket is counted in pos_, so a name must reach past begin + 1 to be
      // non-empty.
      return pos_ > begin + 1 && Take('>');
    }
    while (IsAlpha(Peek())) ++pos_;
    return pos_ - begin >= 3;
  }

  // Up to max_digits digits as a number in 0..limit.
  bool ReadNumber(int limit, int max_digits, int* out) {
    int value = 0;
    int digits = 0;
    // Callers ask for at most 3 digits, so value stays within 999 and cannot overflow before the
    // limit is checked.
    while (IsDigit(Peek()) && digits < max_digits) {
      value = value * 10 + (Peek() - '0');
      ++pos_;
      ++digits;
    }
    if (digits == 0 || value > limit) return false;
    *out = value;
    return true;
  }

  // [+|-] hh [:mm [:ss]] as seconds.
  bool ReadSigned(int max_hours, int32_t* out) {
    // The sign is held back until the end so that it covers minutes and seconds too: -3:30 gives
    // -12600.
    int sign = 1;
    if (Take('-')) {
      sign = -1;
    } else {
      Take('+');
    }
    int hours = 0, minutes = 0, seconds = 0;
    if (!ReadNumber(max_hours, 3, &hours)) return false;
    if (Take(':')) {
      if (!ReadNumber(59, 2, &minutes)) return false;
      if (Take(':') && !ReadNumber(59, 2, &seconds)) return false;
    }
    *out = sign * (hours * 3600 + minutes * 60 + seconds);
    return true;
  }

  bool ReadMoment(PosixZoneRule::Moment* m) {
    using Kind = PosixZoneRule::Moment::Kind;
    if (Take('J')) {
      m->kind = Kind::kJulian;
      if (!ReadNumber(365, 3, &m->day) || m->day < 1) return false;
    } else if (Take('M')) {
      m->kind = Kind::kMonthWeekDay;
      if (!ReadNumber(12, 2, &m->month) || m->month < 1 || !Take('.') ||
          !ReadNumber(5, 1, &m->week) || m->week < 1 || !Take('.') ||
          !ReadNumber(6, 1, &m->weekday)) {
        return false;
      }
    } else {
      m->kind = Kind::kZeroBased;
      if (!ReadNumber(365, 3, &m->day)) return false;
    }
    m->time_s = 7200;
    // The time may be negative or exceed 24 hours, which moves the change to a day before or after
    // the named date.
    return !Take('/') || ReadSigned(kMaxTimeHours, &m->time_s);
  }

  std::string_view text_;
  size_t pos_ = 0;
};

namespace {

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int64_t year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// 0 for Sunday; 1970-01-01 was a Thursday.
int Weekday(int64_t days) {
  // The remainder takes the sign of the dividend, so days before 1970 need the shift by 7: day -5
  // gives -1, then 6 for Saturday.
  const int64_t w = (days + 4) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

// Rounds down where plain division rounds towards zero, so that the second before 1970 falls on
// day -1 and not on day 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

bool PosixZoneRule::Parse(std::string_view text) {
  // Parsing into a local keeps the object unchanged on failure and clears what an earlier parse
  // had set.
  PosixZoneRule rule;
  PosixRuleParser parser(text);
  if (!parser.ReadRule(&rule)) return false;
  *this = rule;
  return true;
}

int64_t PosixZoneRule::LocalSeconds(int64_t year, const Moment& m) {
  const int64_t january_first = DaysFromCivil(year, 1, 1);
  int64_t days = 0;
  switch (m.kind) {
    case Moment::Kind::kJulian:
      // J60 is March 1 in every year, so from there on a leap year needs one more day to step over
      // February 29.
      days = january_first + m.day - 1 + (IsLeapYear(year) && m.day >= 60 ? 1 : 0);
      break;
    case Moment::Kind::kZeroBased: days = january_first + m.day; break;
    case Moment::Kind::kMonthWeekDay: {
      const int64_t first = DaysFromCivil(year, m.month, 1);
      // Takes the first such weekday of the month and adds whole weeks; week 5 may overshoot and
      // is then stepped back. For M3.5.0 in 2024, March 1 is a Friday (5), so (0 - 5 + 7) % 7 + 1
      // = 3, and 28 more gives March 31.
      int day = (m.weekday - Weekday(first) + 7) % 7 + 1 + (m.week - 1) * 7;
      while (day > DaysInMonth(year, m.month)) day -= 7;
      days = first + day - 1;
      break;
    }
  }
  return days * kSecondsPerDay + m.time_s;
}

int32_t PosixZoneRule::OffsetAt(int64_t utc) const {
  if (!has_dst_) return std_offset_s_;
  // The rule's dates are local, so the year is that of local standard time, which near New Year
  // can differ from the UTC year.
  const int64_t year = CivilFromDays(FloorDiv(utc + std_offset_s_, kSecondsPerDay)).year;
  const int64_t start = StartUtc(year);
  const int64_t end = EndUtc(year);
  // Where daylight time runs over New Year, start lies after end, and daylight is whatever falls
  // outside the stretch from end to start.
  const bool daylight = start < end ? (utc >= start && utc < end) : !(utc >= end && utc < start);
  return daylight ? dst_offset_s_ : std_offset_s_;
}

bool PosixZoneRule::NextChange(int64_t utc, ZoneChange* out) const {
  if (!has_dst_) return false;
  const int64_t year = CivilFromDays(FloorDiv(utc + std_offset_s_, kSecondsPerDay)).year;
  bool found = false;
  ZoneChange best;
  auto consider = [&](int64_t at, int32_t offset) {
    if (at > utc && (!found || at < best.at_utc)) {
      best = ZoneChange{at, offset};
      found = true;
    }
  };
  // After the year's last change the next one lies in the following year, and long change times
  // can carry a change over New Year, so the neighbouring years are considered too.
  for (int64_t y = year - 1; y <= year + 1; ++y) {
    consider(StartUtc(y), dst_offset_s_);
    consider(EndUtc(y), std_offset_s_);
  }
  if (found) *out = best;
  return found;
}

}  // namespace bbkconv
