// A day with trips for the track-export tests: the analytics tests' day
// builder plans it and the library's C writer (bbk_writer_*) stores it. One
// sample every 10 s from 08:00:00 on 2026-12-22, from latitude 22.5,
// longitude 114:
//   08:00:00  parked, ignition off        (60 samples, 0 km/h)
//   08:10:00  trip 1, east at 40 km/h     (90 samples, ignition on)
//   08:25:00  stopped, ignition on        (60 samples, 0 km/h: idling)
//   08:35:00  trip 2, back west, 40 km/h  (90 samples)
//   08:50:00  parked, ignition off        (60 samples)
// The outside temperature is 5.5 C throughout. Alarms: the ignition as one
// ACC alarm (type 17) from 08:10:00 to 08:49:50 (the writer keeps no alarm
// bits beside alarm records), over speed (type 15) from 08:15:00 to
// 08:15:30, and input 1 (type 5) from 08:30:00 to 08:30:10, whose input has
// a name in the header.
#ifndef BBKCONV_TESTS_TOOLS_DRIVING_DAY_H_
#define BBKCONV_TESTS_TOOLS_DRIVING_DAY_H_

#include <string>

namespace bbkconv_test {

constexpr int kDrivingSamples = 360;
constexpr int kTripSamples = 90;

// Texts the day carries, from the file into the exports.
struct DayTexts {
  std::string terminal_id = "UNIT0002";
  std::string input_name = "door";  // input 1's name, at most 15 bytes
  std::string alarm_text = "speeding";
};

// Writes the day to path; throws std::runtime_error when the library
// cannot. Returns path.
std::string WriteDrivingDay(const std::string& path, const DayTexts& texts = DayTexts{});

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_TOOLS_DRIVING_DAY_H_
