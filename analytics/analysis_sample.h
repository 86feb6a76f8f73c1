// A status sample as the analysis keeps it: only what it reads (64 bytes),
// so that a day of samples costs a sixth of what it does as bbk_status_t
// (376). The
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
  uint32_t bus_odometer;
  // One byte of flags, so that the sample fills 64 bytes.
  uint8_t ignition_on : 1;  // alarm bit 1 ("acc") or 12 ("Ign") set
  uint8_t position_valid : 1;
  uint8_t temperature_inside_valid : 1;
  uint8_t temperature_outside_valid : 1;
  uint8_t bus_odometer_valid : 1;
};

static_assert(sizeof(AnalysisSample) == 64, "a compact sample");

AnalysisSample ToAnalysisSample(const bbk_status_t& s);

// Gives each input of *names that has none yet the sample's name for it,
// when it has one: fed every sample in order, *names holds each input's
// first non-empty name.
void TakeInputNames(const bbk_status_t& s, InputNames* names);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_ANALYSIS_SAMPLE_H_
