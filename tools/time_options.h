// Times on the command line and in exported tracks. Recorder times carry no
// time zone: they are the recorder's wall clock. A UTC offset names that
// clock's zone, and UTC = recorder time - offset.
#ifndef BBKCONV_TOOLS_TIME_OPTIONS_H_
#define BBKCONV_TOOLS_TIME_OPTIONS_H_

#include <cstdint>
#include <string>

#include "bbkconv/query_types.h"
#include "bbkconv/system_time.h"

namespace bbkconv {
namespace tools {

// The time-of-day window of --from/--to, both ends included.
struct TimeWindow {
  bool set = false;
  TimeRange range{0, 0};

  // True when the window is unset or holds t's time of day.
  bool Holds(const SYSTEMTIME& t) const;
};

// Reads "HH:MM:SS" (00:00:00 to 23:59:59) into a time key
// (hour * 10000 + minute * 100 + second). False for anything else.
bool ParseClockTime(const std::string& text, int32_t* key);

// Builds the window from --from and --to texts (either may be empty: the
// start or the end of the day). False, with *error set, when a text is not
// a clock time or from lies after to.
bool MakeTimeWindow(const std::string& from, const std::string& to, TimeWindow* window,
                    std::string* error);

// Reads "+HH:MM", "-HH:MM", "+HH" or "-HH" (also without the sign, at most
// 14:00 either way) into seconds east of UTC. False for anything else.
bool ParseUtcOffset(const std::string& text, int32_t* seconds);

// Seconds since 1970-01-01 00:00:00 of the calendar time, read as UTC.
int64_t SecondsSinceEpoch(const SYSTEMTIME& t);

// The recorder time t in UTC as "YYYY-MM-DDTHH:MM:SSZ", given the
// recorder clock's offset.
std::string FormatUtc(const SYSTEMTIME& t, int32_t offset_seconds);

// Seconds since 1970 in UTC as "YYYY-MM-DDTHH:MM:SSZ".
std::string FormatUtcSeconds(int64_t utc_s);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_TIME_OPTIONS_H_
