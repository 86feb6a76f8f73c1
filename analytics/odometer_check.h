// The vehicle-bus odometer as a cross-check of the distance.
//
// bus_odometer is read as tenths of a kilometre (100 m a unit): the
// resolution of a dashboard odometer, and the only unit in which the 16-bit
// trip odometer beside it (bus_odometer_short) spans a working day.
#ifndef BBKCONV_ANALYTICS_ODOMETER_CHECK_H_
#define BBKCONV_ANALYTICS_ODOMETER_CHECK_H_

#include <cstddef>
#include <cstdint>

#include "analytics/analysis_sample.h"
#include "analytics/timeline.h"
#include "bbkconv/bbk.h"

namespace bbkconv {

constexpr double kOdometerMetresPerUnit = 100.0;
// The odometer is trusted when its increase is at most twice the distance
// plus this allowance, which covers its resolution and a short stretch
// without fixes.
constexpr double kOdometerAllowanceM = 1000.0;

struct OdometerReading {
  bool valid = false;
  uint32_t first = 0;  // as the bus reports it
  uint32_t last = 0;
  double increase_m = 0.0;
};

// The odometer over timeline positions from..to (both included) against
// distance_m: valid when some sample there carries it, its values never go
// down, and its increase is within the bound above.
OdometerReading CheckOdometer(const AnalysisSample* samples, const Timeline& timeline, size_t from,
                              size_t to, double distance_m);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_ODOMETER_CHECK_H_
