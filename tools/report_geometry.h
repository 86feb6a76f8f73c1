// The geometry of the day report's drawings: positions in Web Mercator,
// a projected box fitted to a drawing, Douglas-Peucker simplification at
// the drawn scale, min/max decimation of a time series to pixel columns,
// and a scale bar's round length.
#ifndef BBKCONV_TOOLS_REPORT_GEOMETRY_H_
#define BBKCONV_TOOLS_REPORT_GEOMETRY_H_

#include <cstddef>
#include <vector>

namespace bbkconv {
namespace tools {

struct PlanePoint {
  double x;
  double y;
};

// Web Mercator of a position on the sphere of radius 6378137 m: x east and
// y north in projected metres. Latitudes beyond +-85.05112878 are taken as
// that limit, where the square world map ends.
PlanePoint ProjectMercator(double latitude_deg, double longitude_deg);

// The ground distance a projected metre stands for at a latitude:
// cos(latitude).
double MercatorGroundScale(double latitude_deg);

// A box of projected points drawn into a width x height drawing with margin
// pixels on each side, at one scale for both axes (north up), centred.
class PlaneFit {
 public:
  // REQUIRES: width and height above 2 * margin. A box of no extent (one
  // point) is drawn at min_metres_per_pixel.
  PlaneFit(PlanePoint min, PlanePoint max, double width, double height, double margin,
           double min_metres_per_pixel);

  PlanePoint ToPixel(PlanePoint p) const;
  // Projected metres per pixel.
  double metres_per_pixel() const { return metres_per_pixel_; }

 private:
  double metres_per_pixel_;
  double origin_x_;  // the projected x at pixel 0
  double origin_y_;  // the projected y at pixel 0 (the top)
};

// The indices of the points of a polyline that Douglas-Peucker keeps at
// tolerance (in the points' units), after a first pass that drops each
// point within tolerance of the one kept before it: always the first and
// the last, and between two kept points every point farther than tolerance
// from the segment joining them, so no dropped point lies farther than
// twice the tolerance from the line kept. In increasing order; empty for no
// points. Works without recursion, so a day of points takes no deep stack;
// its time grows with the square of the points only on lines that zigzag
// from end to end, which a vehicle's track does not.
std::vector<size_t> SimplifyPolyline(const std::vector<PlanePoint>& points, double tolerance);

struct TimeValue {
  double t;
  double v;
};

// The series (in increasing t) cut to what a chart of columns pixel columns
// over t0..t1 can show: in each column its first, lowest, highest and last
// value, in time order, so a one-sample spike survives. A series that fits
// is returned as it is. REQUIRES: columns > 0 and t1 > t0.
std::vector<TimeValue> DecimateSeries(const std::vector<TimeValue>& series, double t0, double t1,
                                      int columns);

// The largest length of 1, 2 or 5 times a power of ten that is at most
// max_metres: a scale bar's round length. 0 for max_metres <= 0.
double RoundScaleLength(double max_metres);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_REPORT_GEOMETRY_H_
