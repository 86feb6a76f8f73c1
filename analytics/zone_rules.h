// A time zone as offsets from UTC over time: a fixed offset, or a zone
// file's transitions followed by its footer rule.
#ifndef BBKCONV_ANALYTICS_ZONE_RULES_H_
#define BBKCONV_ANALYTICS_ZONE_RULES_H_

#include <cstdint>
#include <vector>

#include "analytics/posix_zone_rule.h"

namespace bbkconv {

// The largest offset from UTC, either way, that a zone may have: 26 hours
// less a second, as zone files allow.
constexpr int32_t kMaxZoneOffsetSeconds = 93599;

class ZoneRules {
 public:
  // A zone that is offset_s east of UTC at all times.
  explicit ZoneRules(int32_t offset_s = 0) : initial_offset_s_(offset_s) {}
  // A zone with initial_offset_s before the first of transitions (ascending
  // by at_utc), and rule (when given) after the last.
  ZoneRules(int32_t initial_offset_s, std::vector<ZoneChange> transitions, bool has_rule,
            const PosixZoneRule& rule);

  // The offset east of UTC at utc.
  int32_t OffsetAt(int64_t utc) const;
  // The first change strictly after utc into *out; false when none follows.
  bool NextChange(int64_t utc, ZoneChange* out) const;

 private:
  int32_t initial_offset_s_ = 0;
  std::vector<ZoneChange> transitions_;
  bool has_rule_ = false;
  PosixZoneRule rule_;
};

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_ZONE_RULES_H_
