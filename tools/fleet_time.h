// How the fleet commands show the analysis's times: a time key (seconds
// since 1970 of the recorder's calendar time, no zone applied) as that
// calendar time, and durations as hours, minutes and seconds.
#ifndef BBKCONV_TOOLS_FLEET_TIME_H_
#define BBKCONV_TOOLS_FLEET_TIME_H_

#include <cstdint>
#include <string>

namespace bbkconv {
namespace tools {

// "YYYY-MM-DD HH:MM:SS" of a time key.
std::string FormatTimeKey(int64_t key_s);

// "HH:MM" of a time key: the time of day alone.
std::string FormatClockOfKey(int64_t key_s);

// "H:MM:SS" (hours unpadded, as many as it takes; "-" before a negative).
std::string FormatDuration(int64_t seconds);

// "YYYY-MM-DD" of a calendar date.
std::string FormatDate(int32_t year, int32_t month, int32_t day);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_FLEET_TIME_H_
