// The rule a zone file's footer gives for the times after its last
// transition, in the POSIX TZ form: "CET-1CEST,M3.5.0,M10.5.0/3".
//
// rule := std offset [dst [offset] "," date ["/" time] "," date ["/" time]]
//   std, dst: three or more letters, or "<" [A-Za-z0-9+-]+ ">"
//   offset: ["+"|"-"] hh [":" mm [":" ss]], hours west of UTC, hh <= 24;
//     a dst without an offset is one hour ahead of std
//   date: "J" n (1 to 365, February 29 never counted) | n (0 to 365) |
//     "M" m "." w "." d (day d, 0 Sunday, of week w, 5 the last, of month m)
//   time: as offset with hh <= 167, the local time of the change; 02:00
#ifndef BBKCONV_ANALYTICS_POSIX_ZONE_RULE_H_
#define BBKCONV_ANALYTICS_POSIX_ZONE_RULE_H_

#include <cstdint>
#include <string_view>

namespace bbkconv {

// A change of the rule: at_utc on, the offset is offset_s.
struct ZoneChange {
  int64_t at_utc = 0;
  int32_t offset_s = 0;  // east of UTC
};

class PosixZoneRule {
 public:
  // Parses text whole; false when it is not of the form above.
  bool Parse(std::string_view text);

  // The offset east of UTC at utc.
  int32_t OffsetAt(int64_t utc) const;
  // The first change strictly after utc into *out; false when the rule has
  // no daylight time and so never changes.
  bool NextChange(int64_t utc, ZoneChange* out) const;

 private:
  // A date and local time of the year at which daylight time starts or ends.
  struct Moment {
    enum class Kind { kJulian, kZeroBased, kMonthWeekDay } kind = Kind::kMonthWeekDay;
    int day = 0;  // kJulian: 1 to 365; kZeroBased: 0 to 365
    int month = 0, week = 0, weekday = 0;
    int32_t time_s = 7200;
  };

  // Local seconds since 1970 of moment in year.
  static int64_t LocalSeconds(int64_t year, const Moment& moment);
  int64_t StartUtc(int64_t year) const { return LocalSeconds(year, start_) - std_offset_s_; }
  int64_t EndUtc(int64_t year) const { return LocalSeconds(year, end_) - dst_offset_s_; }

  int32_t std_offset_s_ = 0;  // east of UTC
  bool has_dst_ = false;
  int32_t dst_offset_s_ = 0;
  Moment start_;
  Moment end_;

  friend class PosixRuleParser;
};

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_POSIX_ZONE_RULE_H_
