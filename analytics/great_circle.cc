/*
 * Computes the haversine distance between two positions, keeping no state and leaving the check
 * for finite coordinates to the caller.
 */
#include "analytics/great_circle.h"

#include <algorithm>
#include <cmath>

namespace bbkconv {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;

}  // namespace

double GreatCircleM(double latitude1_deg, double longitude1_deg, double latitude2_deg,
                    double longitude2_deg) {
  const double phi1 = latitude1_deg * kRadiansPerDegree;
  const double phi2 = latitude2_deg * kRadiansPerDegree;
  const double sin_dphi = std::sin((phi2 - phi1) / 2.0);
  // Longitudes need no wrapping at the date line: 179 to -179 differs by -358 degrees, and the
  // squared half-angle sine equals that of 2 degrees.
  const double sin_dlambda = std::sin((longitude2_deg - longitude1_deg) * kRadiansPerDegree / 2.0);
  const double h =
      sin_dphi * sin_dphi + std::cos(phi1) * std::cos(phi2) * sin_dlambda * sin_dlambda;
  // Rounding can push h a hair past 1 for antipodal points.
  return 2.0 * kMeanEarthRadiusM * std::asin(std::sqrt(std::min(1.0, h)));
}

}  // namespace bbkconv
