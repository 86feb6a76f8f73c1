/*
 * Reduces a host status record to the compact form the analysis reads, and separately collects
 * input names across records. The two functions are independent, so dropping a record's text from
 * the sample loses no name as long as TakeInputNames also sees the record.
 */
#include "analytics/analysis_sample.h"

#include <cstring>

#include "analytics/ignition.h"

namespace bbkconv {

AnalysisSample ToAnalysisSample(const bbk_status_t& s) {
  AnalysisSample a{};
  a.time_key_s = bbk_time_to_seconds(&s.time);
  a.latitude_deg = s.latitude_deg;
  a.longitude_deg = s.longitude_deg;
  a.speed_kmh = s.speed_kmh;
  a.course_deg = s.course_deg;
  a.temperature_inside_c = s.temperature_inside_c;
  a.temperature_outside_c = s.temperature_outside_c;
  // Either bit alone is enough to count the ignition as on.
  a.ignition_on = (s.alarm_bits & (kAccAlarmBit | kIgnitionAlarmBit)) != 0 ? 1 : 0;
  a.bus_odometer = s.bus_odometer;
  // A one-bit field keeps only the lowest bit, so a flag of 2 would be stored as 0; comparing with
  // zero first makes it 1.
  a.position_valid = s.position_valid != 0 ? 1 : 0;
  a.temperature_inside_valid = s.temperature_inside_valid != 0 ? 1 : 0;
  a.temperature_outside_valid = s.temperature_outside_valid != 0 ? 1 : 0;
  a.bus_odometer_valid = s.bus_odometer_valid != 0 ? 1 : 0;
  return a;
}

void TakeInputNames(const bbk_status_t& s, InputNames* names) {
  for (size_t input = 0; input < kAlarmInputCount; ++input) {
    if (!(*names)[input].empty()) continue;
    const char* text = s.input_names[input];
    // The host's array need not hold a NUL: read no further than its end.
    const size_t length = strnlen(text, sizeof(s.input_names[input]));
    if (length > 0) (*names)[input].assign(text, length);
  }
}

}  // namespace bbkconv
