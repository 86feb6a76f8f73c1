/*
 * Answers which offset holds at a time and when it next changes, from the sorted transition table
 * first and the rule from its last entry on.
 */
#include "analytics/zone_rules.h"

#include <algorithm>
#include <utility>

namespace bbkconv {
namespace {

bool ChangeBefore(int64_t utc, const ZoneChange& change) { return utc < change.at_utc; }

}  // namespace

ZoneRules::ZoneRules(int32_t initial_offset_s, std::vector<ZoneChange> transitions, bool has_rule,
                     const PosixZoneRule& rule)
    : initial_offset_s_(initial_offset_s),
      transitions_(std::move(transitions)),
      has_rule_(has_rule),
      rule_(rule) {}

int32_t ZoneRules::OffsetAt(int64_t utc) const {
  if (transitions_.empty()) return has_rule_ ? rule_.OffsetAt(utc) : initial_offset_s_;
  if (utc < transitions_.front().at_utc) return initial_offset_s_;
  if (has_rule_ && utc >= transitions_.back().at_utc) return rule_.OffsetAt(utc);
  // Finds the first change after utc; the one before it is in force. With changes at 100 and 200,
  // utc 100 gives the change at 100. The test against front() guarantees that one exists.
  const auto after = std::upper_bound(transitions_.begin(), transitions_.end(), utc, ChangeBefore);
  return (after - 1)->offset_s;
}

bool ZoneRules::NextChange(int64_t utc, ZoneChange* out) const {
  if (!transitions_.empty() && utc < transitions_.back().at_utc) {
    *out = *std::upper_bound(transitions_.begin(), transitions_.end(), utc, ChangeBefore);
    return true;
  }
  return has_rule_ && rule_.NextChange(utc, out);
}

}  // namespace bbkconv
