/*
 * Walks a stretch of the timeline once and accepts the odometer's increase only if it is plausible
 * against the distance driven. Rejections return a fresh reading, so no partial values get out.
 */
#include "analytics/odometer_check.h"

namespace bbkconv {

OdometerReading CheckOdometer(const AnalysisSample* samples, const Timeline& timeline, size_t from,
                              size_t to, double distance_m) {
  OdometerReading reading;
  bool seen = false;
  for (size_t p = from; p <= to && p < timeline.size(); ++p) {
    const AnalysisSample& s = samples[timeline[p].input];
    if (s.bus_odometer_valid == 0) continue;
    if (!seen) {
      reading.first = s.bus_odometer;
      seen = true;
    } else if (s.bus_odometer < reading.last) {
      return OdometerReading();
    }
    reading.last = s.bus_odometer;
  }
  if (!seen) return OdometerReading();
  reading.increase_m = static_cast<double>(reading.last - reading.first) * kOdometerMetresPerUnit;
  // For 5000 m driven the bound is 11000 m, or 110 units.
  reading.valid = reading.increase_m <= 2.0 * distance_m + kOdometerAllowanceM;
  if (!reading.valid) return OdometerReading();
  return reading;
}

}  // namespace bbkconv
