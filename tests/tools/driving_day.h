// A generated day with trips for the track-export tests, written through
// the library's C writer (bbk_writer_*): one sample every 10 s from 08:00:00
// to 08:59:50 on 2026-12-22, near latitude 22.5 and longitude 114:
//   08:00:00  parked                      (60 samples, 0 km/h)
//   08:10:00  trip 1, east at 40 km/h     (90 samples)
//   08:25:00  stopped                     (60 samples, 0 km/h)
//   08:35:00  trip 2, back west, 40 km/h  (90 samples)
//   08:50:00  parked                      (60 samples)
// The outside temperature is 5.5 C throughout; the ignition is unknown (the
// C writer keeps no alarm bits a reader turns back). Two alarms: over speed
// (type 15) from 08:15:00 to 08:15:30, and input 1 (type 5) from 08:30:00 to
// 08:30:10, whose input carries a name.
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
