// The record time texts the tool shows and reads: "%d-%02d-%02d
// %02d:%02d:%02d" (year unpadded, no milliseconds), as the library's
// records store them, and time keys.
#ifndef BBKCONV_TOOLS_TIME_TEXT_H_
#define BBKCONV_TOOLS_TIME_TEXT_H_

#include <cstdint>
#include <string>

#include "bbkconv/system_time.h"

namespace bbkconv {
namespace tools {

// hour * 10000 + minute * 100 + second; the date takes no part.
int32_t TimeKey(const SYSTEMTIME& time);

// Renders time, for example "2016-03-05 07:08:09".
std::string FormatTimeText(const SYSTEMTIME& time);

// Reads six integers with the pattern "%d-%d-%d %d:%d:%d" into year,
// month, day, hour, minute and second, each cut to 16 bits, as the
// library's decoders read a record's time; nothing is range-checked. False,
// with *time zero, when the text does not hold them.
bool ParseTimeText(const std::string& text, SYSTEMTIME* time);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_TIME_TEXT_H_
