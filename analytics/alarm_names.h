// What the recorder's alarm type codes mean.
#ifndef BBKCONV_ANALYTICS_ALARM_NAMES_H_
#define BBKCONV_ANALYTICS_ALARM_NAMES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bbkconv/bbk.h"

namespace bbkconv {

// The alarm types whose records carry the ignition.
constexpr int32_t kAccAlarmType = 17;
constexpr int32_t kIgnitionAlarmType = 1000;

// The inputs 1 to 9 of alarm types 5 to 13.
constexpr int32_t kFirstInputAlarmType = 5;
constexpr size_t kAlarmInputCount = 9;

using InputNames = std::array<std::string, kAlarmInputCount>;

// "ACC" (17), "over speed" (15), "under speed" (14), "ignition" (1000),
// "input N" (5 to 13), else "type N".
std::string AlarmTypeName(int32_t type);

// As AlarmTypeName, with an input's own name from names when it has one.
std::string AlarmTypeName(int32_t type, const InputNames& names);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_ALARM_NAMES_H_
