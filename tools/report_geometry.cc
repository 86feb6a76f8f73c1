/*
 * Turns positions into drawing coordinates and thins lines and time series to what a drawing can
 * show. Positions are first projected to metres, and a PlaneFit built from the box around them
 * then maps those metres to pixels. Simplification works in whatever unit its points have, so its
 * tolerance must be in that same unit. The only state is the scale and origin that PlaneFit sets
 * in its constructor.
 */
#include "report_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bbkconv {
namespace tools {
namespace {

constexpr double kEarthRadiusM = 6378137.0;  // the sphere of Web Mercator
constexpr double kMaxLatitudeDeg = 85.05112878;
constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// The distance of p from the segment a-b, squared.
double SegmentDistanceSquared(PlanePoint p, PlanePoint a, PlanePoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // u is the place along a-b nearest to p, clamped to the ends: for a (0,0), b (10,0) and p (13,4)
  // it is 1.3, cut to 1, giving 9 + 16 = 25. When a and b coincide, as on a closed loop, u stays 0
  // and the distance is to a.
  double u = 0;
  if (length2 > 0) u = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
  const double ex = a.x + u * dx - p.x, ey = a.y + u * dy - p.y;
  return ex * ex + ey * ey;
}

}  // namespace

PlanePoint ProjectMercator(double latitude_deg, double longitude_deg) {
  // Without the clamp the logarithm would run off towards infinity at the poles.
  const double lat = std::clamp(latitude_deg, -kMaxLatitudeDeg, kMaxLatitudeDeg);
  return {kEarthRadiusM * Radians(longitude_deg),
          kEarthRadiusM * std::log(std::tan(kPi / 4 + Radians(lat) / 2))};
}

double MercatorGroundScale(double latitude_deg) {
  // The clamp keeps the result above zero (about 0.086 at the limit), so a caller may divide by
  // it.
  return std::cos(Radians(std::clamp(latitude_deg, -kMaxLatitudeDeg, kMaxLatitudeDeg)));
}

PlaneFit::PlaneFit(PlanePoint min, PlanePoint max, double width, double height, double margin,
                   double min_metres_per_pixel) {
  const double inner_w = width - 2 * margin, inner_h = height - 2 * margin;
  // The axis that needs more metres per pixel decides, so the box fits both ways: 8800 by 1400 m
  // in an inner 880 by 280 gives 10 and 5, so 10. The minimum keeps a box of no extent from giving
  // a zero divisor in ToPixel.
  metres_per_pixel_ =
      std::max({(max.x - min.x) / inner_w, (max.y - min.y) / inner_h, min_metres_per_pixel});
  const double cx = (min.x + max.x) / 2, cy = (min.y + max.y) / 2;
  origin_x_ = cx - width / 2 * metres_per_pixel_;
  origin_y_ = cy + height / 2 * metres_per_pixel_;
}

PlanePoint PlaneFit::ToPixel(PlanePoint p) const {
  // y is subtracted from the origin because projected y grows northwards and pixel y downwards.
  return {(p.x - origin_x_) / metres_per_pixel_, (origin_y_ - p.y) / metres_per_pixel_};
}

namespace {

// The indices of the points farther than tolerance from the point kept
// before them, and the last: a cheap first pass that leaves a vehicle
// standing still (a cloud of fixes within a pixel) as one point, so that
// Douglas-Peucker meets few points there.
std::vector<size_t> ApartByMore(const std::vector<PlanePoint>& points, double tolerance) {
  std::vector<size_t> apart;
  if (points.empty()) return apart;
  apart.push_back(0);
  const double tolerance2 = tolerance * tolerance;
  for (size_t i = 1; i < points.size(); ++i) {
    const PlanePoint& last = points[apart.back()];
    const double dx = points[i].x - last.x, dy = points[i].y - last.y;
    // Distance is taken from the last kept point, not the previous one, so a slow drift still adds
    // up to a new point. The final point is added however near it is.
    if (dx * dx + dy * dy > tolerance2 || i + 1 == points.size()) apart.push_back(i);
  }
  return apart;
}

}  // namespace

std::vector<size_t> SimplifyPolyline(const std::vector<PlanePoint>& all, double tolerance) {
  const std::vector<size_t> apart = ApartByMore(all, tolerance);
  std::vector<PlanePoint> points;
  points.reserve(apart.size());
  for (size_t i : apart) points.push_back(all[i]);
  const size_t n = points.size();
  // With two points or fewer there is nothing between the ends to test, and n - 1 below would wrap
  // for n = 0.
  if (n <= 2) return apart;
  std::vector<bool> keep(n, false);
  keep[0] = keep[n - 1] = true;
  const double tolerance2 = tolerance * tolerance;
  // A stack of spans still to test; both ends of each span are already kept.
  std::vector<std::pair<size_t, size_t>> pending = {{0, n - 1}};
  while (!pending.empty()) {
    const auto [first, last] = pending.back();
    pending.pop_back();
    double farthest2 = 0;
    size_t farthest = first;
    for (size_t i = first + 1; i < last; ++i) {
      const double d2 = SegmentDistanceSquared(points[i], points[first], points[last]);
      if (d2 > farthest2) {
        farthest2 = d2;
        farthest = i;
      }
    }
    // Neighbouring points leave farthest2 at 0 and end here. Otherwise farthest lies strictly
    // inside the span, so both halves are shorter and the loop ends.
    if (farthest2 <= tolerance2) continue;
    keep[farthest] = true;
    pending.push_back({first, farthest});
    pending.push_back({farthest, last});
  }
  std::vector<size_t> kept;
  for (size_t i = 0; i < n; ++i) {
    // apart translates a place in the thinned list back to an index into the caller's points.
    if (keep[i]) kept.push_back(apart[i]);
  }
  return kept;
}

std::vector<TimeValue> DecimateSeries(const std::vector<TimeValue>& series, double t0, double t1,
                                      int columns) {
  // The loop below emits at most four samples per column, so a series this short is not worth
  // cutting.
  if (series.size() <= static_cast<size_t>(columns) * 4) return series;
  const double per_column = (t1 - t0) / columns;
  std::vector<TimeValue> out;
  size_t i = 0;
  while (i < series.size()) {
    // With t0 = 0, t1 = 86400 and 960 columns, a column is 90 s wide and t = 200 falls in column
    // 2.
    const double column = std::floor((series[i].t - t0) / per_column);
    size_t end = i + 1;
    while (end < series.size() && std::floor((series[end].t - t0) / per_column) == column) ++end;
    size_t low = i, high = i;
    for (size_t k = i; k < end; ++k) {
      if (series[k].v < series[low].v) low = k;
      if (series[k].v > series[high].v) high = k;
    }
    // The column's first, extremes and last, each once, in time order.
    size_t picks[4] = {i, std::min(low, high), std::max(low, high), end - 1};
    // size() is no valid index, so the first pick always passes. The picks are in order, so equal
    // ones are neighbours and comparing with the previous one is enough.
    size_t previous = series.size();
    for (size_t p : picks) {
      if (p != previous) out.push_back(series[p]);
      previous = p;
    }
    i = end;
  }
  return out;
}

double RoundScaleLength(double max_metres) {
  // Written as a negation so that NaN also gives 0.
  if (!(max_metres > 0)) return 0;
  // For 3400 the power is 1000: 5000 is too long, 2000 fits and is returned.
  const double power = std::pow(10.0, std::floor(std::log10(max_metres)));
  for (double step : {5.0, 2.0, 1.0}) {
    if (step * power <= max_metres) return step * power;
  }
  // Step 1 normally fits; this covers a power that rounding put just above max_metres.
  return power;
}

}  // namespace tools
}  // namespace bbkconv
