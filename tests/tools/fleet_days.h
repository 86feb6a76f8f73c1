// Generated days of a vehicle for the fleet commands' tests: plans of
// tests/analytics/day_builder.h (drives, stands and gaps laid end to end),
// with temperatures and alarms added, written with the library's writer
// handle (bbk_writer_*).
#ifndef BBKCONV_TESTS_TOOLS_FLEET_DAYS_H_
#define BBKCONV_TESTS_TOOLS_FLEET_DAYS_H_

#include <bbkconv/bbk.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/analytics/day_builder.h"

namespace bbkconv_test {

// The recorder clock's second of day 2026-12-22 as a time key.
int64_t KeyOfDaySecond(int32_t second);

// An alarm of type from second start to second end of 2026-12-22.
bbk_alarm_t FleetAlarm(uint16_t type, int32_t start, int32_t end, const std::string& text);

// What a file holds beyond its samples and alarms.
struct FleetFile {
  std::string terminal_id = "UNIT0001";
  std::string input1_name = "door";  // the header's name of input 1
  bool temperatures = true;          // inside and outside, changing slowly over the day
};

// Writes the samples (with temperatures as file says) and the alarms as a
// file at path with file's header texts. Throws std::runtime_error when
// the writer fails.
void WriteFleetDay(const std::string& path, std::vector<bbk_status_t> samples,
                   const std::vector<bbk_alarm_t>& alarms = {}, const FleetFile& file = {});

// From 06:00 on 2026-12-22, a sample every 5 s: four trips (20 min east at
// 50 km/h, 15 min north at 40, 30 min west at 60 after a 2-hour gap, 10 min
// south at 30) between stands of 10 and 40 minutes. The samples carry no
// ignition bits: the writer stores those as alarm entries of their own,
// which the readers do not turn back into bits.
DayPlan FourTripDay();
// Two alarms over speed and one of input 1.
std::vector<bbk_alarm_t> FourTripAlarms();

// A whole day, a sample a second (86,400): standing until 06:00, then 36
// drives of 10 to 19 minutes at 30 to 79 km/h in turning headings between
// stands of 5 to 14 minutes, standing again to midnight.
DayPlan StopAndGoDay();
// 300 alarms of inputs 1 to 4 from 06:00 on.
std::vector<bbk_alarm_t> StopAndGoAlarms();

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_TOOLS_FLEET_DAYS_H_
