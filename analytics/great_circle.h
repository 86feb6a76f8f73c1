// The distance between two positions over the Earth taken as a sphere.
#ifndef BBKCONV_ANALYTICS_GREAT_CIRCLE_H_
#define BBKCONV_ANALYTICS_GREAT_CIRCLE_H_

namespace bbkconv {

// The mean Earth radius (IUGG), in metres.
constexpr double kMeanEarthRadiusM = 6371008.8;

// The great-circle distance in metres between two positions in degrees, by
// the haversine formula, which stays exact for the short segments between
// consecutive samples. REQUIRES: finite coordinates.
double GreatCircleM(double latitude1_deg, double longitude1_deg, double latitude2_deg,
                    double longitude2_deg);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_GREAT_CIRCLE_H_
