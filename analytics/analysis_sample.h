// A status sample as the analysis keeps it: only the fields it reads, so
// that a day of samples costs a fifth of what it does as bbk_status_t. The
// input names, which a sample carries only while in alarm, are gathered
// apart (TakeInputNames).
#ifndef BBKCONV_ANALYTICS_ANALYSIS_SAMPLE_H_
#define BBKCONV_ANALYTICS_ANALYSIS_SAMPLE_H_

#include <cstdint>

#include "analytics/alarm_names.h"
#include "bbkconv/bbk.h"

namespace bbkconv {

struct AnalysisSample {
  int64_t time_key_s;  // bbk_time_to_seconds of the sample's time
  double latitude_deg;
  double longitude_deg;
  double speed_kmh;
  double course_deg;
  double temperature_inside_c;
  double temperature_outside_c;
  uint32_t alarm_bits;
  uint32_t bus_odometer;
  uint8_t position_valid;
  uint8_t temperature_inside_valid;
  uint8_t temperature_outside_valid;
  uint8_t bus_odometer_valid;
};

AnalysisSample ToAnalysisSample(const bbk_status_t& s);

// Gives each input of *names that has none yet the sample's name for it,
// when it has one: fed every sample in order, *names holds each input's
// first non-empty name.
void TakeInputNames(const bbk_status_t& s, InputNames* names);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_ANALYSIS_SAMPLE_H_
