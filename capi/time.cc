// Calendar fields to seconds since 1970, read as UTC.
#include <cstdint>

#include "bbkconv/bbk.h"
#include "platform/civil_date.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

bool IsMonth(uint16_t month) { return month >= 1 && month <= 12; }

}  // namespace

extern "C" BBK_API int64_t bbk_time_to_seconds(const bbk_time_t* time) {
  if (time == nullptr || !IsMonth(time->month)) return BBK_TIME_INVALID;
  const int64_t days = bbkconv::DaysFromCivil(time->year, time->month, time->day);
  // For example, 1970-01-02 01:00:00 gives 1 * 86400 + 3600 = 90000. The millisecond field plays
  // no part, and days being 64-bit makes the sum 64-bit.
  return days * kSecondsPerDay + time->hour * 3600 + time->minute * 60 + time->second;
}
