/*
 * Gives an alarm type code its display text, with a caller's own input name taking precedence over
 * the built-in one.
 */
#include "analytics/alarm_names.h"

namespace bbkconv {
namespace {

constexpr int32_t kUnderSpeedType = 14;
constexpr int32_t kOverSpeedType = 15;

// Accepts 5 up to but not including 5 + 9, so 13 is the last input type.
bool IsInputType(int32_t type) {
  return type >= kFirstInputAlarmType &&
         type < kFirstInputAlarmType + static_cast<int32_t>(kAlarmInputCount);
}

}  // namespace

std::string AlarmTypeName(int32_t type) {
  switch (type) {
    case kAccAlarmType: return "ACC";
    case kOverSpeedType: return "over speed";
    case kUnderSpeedType: return "under speed";
    case kIgnitionAlarmType: return "ignition";
    default: break;
  }
  if (IsInputType(type)) return "input " + std::to_string(type - kFirstInputAlarmType + 1);
  return "type " + std::to_string(type);
}

std::string AlarmTypeName(int32_t type, const InputNames& names) {
  if (IsInputType(type)) {
    // The range check above keeps this index within 0 to 8; an input without its own name falls
    // through to the general text.
    const std::string& own = names[static_cast<size_t>(type - kFirstInputAlarmType)];
    if (!own.empty()) return own;
  }
  return AlarmTypeName(type);
}

}  // namespace bbkconv
