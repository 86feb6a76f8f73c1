#include "analytics/alarm_names.h"

#include <cstring>

namespace bbkconv {
namespace {

constexpr int32_t kUnderSpeedType = 14;
constexpr int32_t kOverSpeedType = 15;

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
    const std::string& own = names[static_cast<size_t>(type - kFirstInputAlarmType)];
    if (!own.empty()) return own;
  }
  return AlarmTypeName(type);
}

InputNames InputNamesOf(const bbk_status_t* samples, size_t count) {
  InputNames names;
  size_t named = 0;
  for (size_t i = 0; i < count && named < kAlarmInputCount; ++i) {
    for (size_t input = 0; input < kAlarmInputCount; ++input) {
      if (!names[input].empty()) continue;
      const char* text = samples[i].input_names[input];
      // The host's array need not hold a NUL: read no further than its end.
      const size_t length = strnlen(text, sizeof(samples[i].input_names[input]));
      if (length == 0) continue;
      names[input].assign(text, length);
      ++named;
    }
  }
  return names;
}

}  // namespace bbkconv
