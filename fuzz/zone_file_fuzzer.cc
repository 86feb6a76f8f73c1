// Any bytes as a zone file and as the text of a zone rule: reading stays
// inside the buffer, and the days of a zone read follow each other whole.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analytics/day_calendar.h"
#include "analytics/posix_zone_rule.h"
#include "analytics/tzif_reader.h"
#include "analytics/zone_rules.h"

namespace {

// From 1900 to 9999, the range of the recorders' calendar times.
constexpr int64_t kKeys[] = {-2208988800, 0, 1773100800, 2147483648, 4102444800, 253402300799};

void CheckDays(const bbkconv::ZoneRules& zone) {
  const bbkconv::DayCalendar calendar(zone, 0);
  for (const int64_t key : kKeys) {
    const bbkconv::DaySpan day = calendar.DayOf(key);
    if (!day.Holds(key) || calendar.After(day).start_key != day.end_key) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbkconv::ZoneRules zone;
  if (bbkconv::ReadTzif(data, size, &zone)) CheckDays(zone);
  bbkconv::PosixZoneRule rule;
  if (rule.Parse(std::string_view(reinterpret_cast<const char*>(data), size))) {
    CheckDays(bbkconv::ZoneRules(0, {}, true, rule));
  }
  return 0;
}
