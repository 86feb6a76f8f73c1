// The time text of the records: "%d-%02d-%02d %02d:%02d:%02d" from year,
// month, day, hour, minute and second (day of week and milliseconds are not
// rendered), for example 2016-03-05 07:08:09.
#ifndef BBKCONV_RECORDS_TIME_TEXT_H_
#define BBKCONV_RECORDS_TIME_TEXT_H_

#include <string>

#include "bbkconv/system_time.h"

namespace bbkconv {

// Room for any time text, the NUL included: every field is at most 5 digits.
constexpr size_t kTimeTextCapacity = 40;

// Renders time with the year unpadded. Returns the text's length.
size_t FormatTimeText(const SYSTEMTIME& time, char (&text)[kTimeTextCapacity]);
std::string FormatTimeText(const SYSTEMTIME& time);

// Renders time with the year padded to four digits.
std::string FormatTimeTextFourDigitYear(const SYSTEMTIME& time);

// Reads six integers with the pattern "%d-%d-%d %d:%d:%d" into year, month,
// day, hour, minute and second, each cut to 16 bits; nothing is range-checked
// and text after the sixth number is ignored. *time is zeroed first and stays
// zero on failure, which logs "***Parse Invalid Time:" + text.
// REQUIRES: text is NUL-terminated.
bool ParseTimeText(const char* text, SYSTEMTIME* time);

}  // namespace bbkconv

#endif  // BBKCONV_RECORDS_TIME_TEXT_H_
