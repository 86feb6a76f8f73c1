// The recorder's calendar times as datetime64[ns] values and back: the
// fields read as if UTC, as bbk_time_to_seconds keys them.
#ifndef BBKCONV_PYTHON_SRC_CIVIL_TIME_H_
#define BBKCONV_PYTHON_SRC_CIVIL_TIME_H_

#include <cstdint>

#include <bbkconv/bbk.h>

namespace bbkconv_python {

// numpy's NaT.
constexpr int64_t kNotATime = INT64_MIN;

// Nanoseconds since 1970 of time, milliseconds included; kNotATime for no
// calendar time or one outside datetime64[ns]'s years (1678 to 2261).
int64_t TimeToNanoseconds(const bbk_time_t& time);

// Nanoseconds of a time key in seconds; kNotATime outside datetime64[ns].
int64_t KeyToNanoseconds(int64_t key_s);

// The calendar time of nanoseconds since 1970; the zero time (year 0, which
// the writer leaves out) for kNotATime.
bbk_time_t NanosecondsToTime(int64_t ns);

}  // namespace bbkconv_python

#endif  // BBKCONV_PYTHON_SRC_CIVIL_TIME_H_
