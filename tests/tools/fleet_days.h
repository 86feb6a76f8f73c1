// Generated days of a vehicle for the fleet commands' tests: drives,
// stands and gaps laid end to end, one status sample every few seconds,
// written with the library's writer handle (bbk_writer_*).
#ifndef BBKCONV_TESTS_TOOLS_FLEET_DAYS_H_
#define BBKCONV_TESTS_TOOLS_FLEET_DAYS_H_

#include <bbkconv/bbk.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bbkconv_test {

struct Leg {
  enum Kind { kDrive, kStand, kGap } kind;
  int32_t seconds;
  double speed_kmh = 0;    // kDrive
  double heading_deg = 0;  // kDrive: clockwise from north
};

Leg Drive(int32_t seconds, double speed_kmh, double heading_deg);
Leg Stand(int32_t seconds);
Leg Gap(int32_t seconds);

struct FleetDaySpec {
  int32_t start_second = 6 * 3600;  // of 2026-12-22 on the recorder clock
  int32_t step_s = 1;               // between samples
  double latitude_deg = 22.5;
  double longitude_deg = 114.0;
  bool temperatures = true;  // inside and outside in every sample
  std::vector<Leg> legs;
  std::string terminal_id = "UNIT0001";
  std::string input1_name = "door";  // the header's name of input 1
};

// The samples of spec, positions moving at the speed and heading of each
// drive. They carry no alarm bits: the writer stores those as alarm entries
// of their own, which the readers do not turn back into bits.
std::vector<bbk_status_t> FleetSamples(const FleetDaySpec& spec);

// An alarm of type from second start to second end of 2026-12-22.
bbk_alarm_t FleetAlarm(uint16_t type, int32_t start, int32_t end, const std::string& text);

// Writes the samples and alarms as a file at path with spec's header
// texts. Throws std::runtime_error when the writer fails.
void WriteFleetDay(const std::string& path, const FleetDaySpec& spec,
                   const std::vector<bbk_alarm_t>& alarms = {});

// A day from 06:00 of four trips (20 min east at 50 km/h, 15 min north at
// 40, 30 min west at 60 after a 2-hour gap, 10 min south at 30) between
// stands of 10 and 40 minutes, a sample every 5 s; and three alarms, two
// over speed and one of input 1.
FleetDaySpec FourTripDay();
std::vector<bbk_alarm_t> FourTripAlarms();

// A whole day, a sample a second (86,400): parked until 06:00, then 36
// drives of 10 to 19 minutes at 30 to 79 km/h in turning headings between
// stands of 5 to 14 minutes, parked again to midnight; and 300 alarms of
// inputs 1 to 4 from 06:00 on.
FleetDaySpec StopAndGoDay();
std::vector<bbk_alarm_t> StopAndGoAlarms();

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_TOOLS_FLEET_DAYS_H_
