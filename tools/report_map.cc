/*
 * Draws the day's track as inline SVG and adds the heading, legend and caption around it. Fit runs
 * first: it finds the box of the kept positions, picks the drawing's height and sets the
 * projection that the drawing steps share. Runs then cuts the samples into unbroken stretches, and
 * PathOf simplifies each stretch in pixels and turns it into path data. SVG paints in document
 * order, so the order of the drawing calls decides what covers what.
 */
#include "report_map.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "fleet_time.h"
#include "report_geometry.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr double kMapWidth = 960;
constexpr double kMinMapHeight = 360;
constexpr double kMaxMapHeight = 720;
// Leaves room for markers at the edge of the box: the start triangle reaches 17 pixels above its
// point.
constexpr double kMapMargin = 40;
// A day standing in one place is drawn at this scale.
constexpr double kMinMetresPerPixel = 0.5;
// Douglas-Peucker's tolerance: what is within half a pixel is not seen.
constexpr double kTolerancePx = 0.5;
// The scale bar takes the longest round length that is no wider than this.
constexpr double kScaleBarMaxPx = 160;

struct SpeedClass {
  double from_kmh;
  const char* colour;
  const char* label;
};
// Must stay in rising order of from_kmh, since SpeedClassOf takes the last entry reached. The
// legend lists the same table, so labels and bounds have to be changed together.
constexpr SpeedClass kSpeedClasses[] = {
    {0, "#3b5bdb", "below 20 km/h"},     {20, "#1c9c5a", "20 to 40 km/h"},
    {40, "#d9a400", "40 to 60 km/h"},    {60, "#f06c1f", "60 to 90 km/h"},
    {90, "#c81e1e", "90 km/h and more"},
};
constexpr const char* kTripColours[] = {"#37474f", "#8e24aa", "#00838f", "#6d4c41", "#3949ab"};

// Lower bounds are inclusive: 40 km/h gives index 2, 39.9 gives 1. A value that reaches no bound
// falls into class 0.
size_t SpeedClassOf(double speed_kmh) {
  size_t c = 0;
  for (size_t i = 0; i < sizeof(kSpeedClasses) / sizeof(kSpeedClasses[0]); ++i) {
    if (speed_kmh >= kSpeedClasses[i].from_kmh) c = i;
  }
  return c;
}

// A drawn point: its pixel place and the sample it stands for.
struct Drawn {
  PlanePoint at;
  // An index into day.points, by which DrawTrips looks up the speed after the place has become
  // pixels.
  size_t sample;
};
using Run = std::vector<Drawn>;

// "M x y L x y x y ...": the run simplified at the drawn scale.
std::string PathOf(const Run& run) {
  std::vector<PlanePoint> pixels;
  for (const Drawn& d : run) pixels.push_back(d.at);
  std::string path;
  const std::vector<size_t> kept = SimplifyPolyline(pixels, kTolerancePx);
  for (size_t k = 0; k < kept.size(); ++k) {
    // Each path starts with its own M, so the paths of several runs can be strung together without
    // a line being drawn across the gap between them.
    path += k == 0 ? "M" : (k == 1 ? "L" : " ");
    path += DecimalText(pixels[kept[k]].x) + " " + DecimalText(pixels[kept[k]].y);
  }
  return path;
}

// Fit must have returned true before Draw is called: DrawEnds indexes the first and last kept
// sample without checking that there is one. The object holds only a reference to the day, which
// must outlive it.
class MapDrawing {
 public:
  explicit MapDrawing(const FleetDay& day) : day_(day) {}

  // False when no sample has a kept position.
  bool Fit();
  void Draw(HtmlWriter* svg) const;
  double height() const { return height_; }

 private:
  // Samples dropped by the analysis neither widen the box nor appear in a line.
  bool Kept(size_t i) const { return day_.points[i].drop_reason == BBK_DROP_NONE; }
  PlanePoint Pixel(double lat, double lon) const { return fit_.ToPixel(ProjectMercator(lat, lon)); }
  // The kept samples of one kind (inside trip, or outside any trip when
  // trip is -1), split where they change kind or where no data lies
  // between two of them.
  std::vector<Run> Runs(int32_t trip) const;
  void DrawTrips(HtmlWriter* svg) const;
  void DrawOffTrip(HtmlWriter* svg) const;
  void DrawStops(HtmlWriter* svg) const;
  void DrawEnds(HtmlWriter* svg) const;
  void DrawScaleBar(HtmlWriter* svg) const;

  const FleetDay& day_;
  // PlaneFit has no default constructor, so this placeholder stands until Fit replaces it.
  PlaneFit fit_{{0, 0}, {0, 0}, kMapWidth, kMinMapHeight, kMapMargin, kMinMetresPerPixel};
  double height_ = kMinMapHeight;
  // The latitude at which the scale bar converts projected metres to ground metres.
  double centre_latitude_ = 0;
};

bool MapDrawing::Fit() {
  // Starting from infinities lets the first kept sample set both corners; with none, min stays
  // above max, which is the test after the loop.
  const double inf = std::numeric_limits<double>::infinity();
  PlanePoint min{inf, inf}, max{-inf, -inf};
  double min_lat = inf, max_lat = -inf;
  for (size_t i = 0; i < day_.points.size(); ++i) {
    if (!Kept(i)) continue;
    const bbk_analysis_point_t& p = day_.points[i];
    const PlanePoint m = ProjectMercator(p.latitude_deg, p.longitude_deg);
    min = {std::min(min.x, m.x), std::min(min.y, m.y)};
    max = {std::max(max.x, m.x), std::max(max.y, m.y)};
    min_lat = std::min(min_lat, p.latitude_deg);
    max_lat = std::max(max_lat, p.latitude_deg);
  }
  if (min.x > max.x) return false;
  const double dx = max.x - min.x, dy = max.y - min.y;
  const double inner = kMapWidth - 2 * kMapMargin;
  // The height follows the shape of the track at full width: 8800 m by 4400 m gives 0.5 * 880 + 80
  // = 520. A tall track is cut to the maximum, and PlaneFit then takes its scale from the height
  // instead. A track with no east-west extent skips the division by zero.
  height_ = dx > 0 ? std::clamp(dy / dx * inner + 2 * kMapMargin, kMinMapHeight, kMaxMapHeight)
                   : kMinMapHeight;
  // Built only now because the fit depends on the height chosen above.
  fit_ = PlaneFit(min, max, kMapWidth, height_, kMapMargin, kMinMetresPerPixel);
  centre_latitude_ = (min_lat + max_lat) / 2;
  return true;
}

// Every call walks all samples of the day, so drawing the trips costs trips times samples.
std::vector<Run> MapDrawing::Runs(int32_t trip) const {
  std::vector<Run> runs;
  bool joined = false;  // whether the next kept sample continues the last run
  int64_t last_key = 0;
  for (size_t i = 0; i < day_.points.size(); ++i) {
    const bbk_analysis_point_t& p = day_.points[i];
    // Tested before Kept, so a sample of another kind ends the run even when its own position was
    // dropped.
    if (p.trip_index != trip) {
      joined = false;
      continue;
    }
    if (!Kept(i)) continue;
    // The interval is measured between kept samples. Dropped ones in between do not split a run by
    // themselves, but a long enough series of them does.
    if (joined && p.time_key_s - last_key > day_.options.max_sample_interval_s) joined = false;
    if (!joined) runs.emplace_back();
    runs.back().push_back({Pixel(p.latitude_deg, p.longitude_deg), i});
    joined = true;
    last_key = p.time_key_s;
  }
  return runs;
}

void MapDrawing::DrawOffTrip(HtmlWriter* svg) const {
  svg->Open("g", {{"class", "off-trip"}});
  for (const Run& run : Runs(-1)) {
    // A run of one sample has no length to draw.
    if (run.size() > 1) svg->Empty("path", {{"d", PathOf(run)}});
  }
  svg->Close();
}

void MapDrawing::DrawTrips(HtmlWriter* svg) const {
  for (size_t t = 0; t < day_.trips.size(); ++t) {
    const bbk_trip_t& trip = day_.trips[t];
    // The trip's place in day.trips is the value that samples carry as trip_index.
    const std::vector<Run> runs = Runs(static_cast<int32_t>(t));
    std::string outline;
    for (const Run& run : runs) outline += PathOf(run);
    char title[160];
    std::snprintf(title, sizeof(title), "Trip %zu: %s to %s, %.2f km", t + 1,
                  FormatTimeKey(trip.start.time_key_s).c_str(),
                  FormatClockOfKey(trip.end.time_key_s).c_str(), trip.distance_m / 1000.0);
    svg->Open("g", {{"class", "trip"}});
    // The trip's own line, in its colour, under the speed colours: one
    // path per trip, also where no position is known (then empty).
    svg->Open("path", {{"data-testid", "trip-line"},
                       {"class", "trip-line"},
                       {"stroke", TripColour(t)},
                       {"d", outline.empty() ? "M0 0" : outline}});
    svg->Element("title", {}, title);
    svg->Close();
    // The course coloured by speed: a path per run of one speed class.
    for (const Run& run : runs) {
      // Speeds 10, 15, 25, 30 give two pieces: samples 0 to 2 in the first class, then 2 to 3 in
      // the second. Each piece ends on the sample that starts the next, so the coloured line has
      // no gaps, and a segment takes the class of the sample it starts from.
      size_t begin = 0;
      while (begin + 1 < run.size()) {
        const size_t c = SpeedClassOf(day_.points[run[begin].sample].speed_kmh);
        size_t end = begin + 1;
        while (end + 1 < run.size() && SpeedClassOf(day_.points[run[end].sample].speed_kmh) == c) {
          ++end;
        }
        // The iterator range excludes its end, hence the + 1 to take in the shared sample.
        const Run piece(run.begin() + static_cast<std::ptrdiff_t>(begin),
                        run.begin() + static_cast<std::ptrdiff_t>(end) + 1);
        svg->Empty("path",
                   {{"class", "speed"}, {"stroke", kSpeedClasses[c].colour}, {"d", PathOf(piece)}});
        begin = end;
      }
    }
    svg->Close();
  }
}

void MapDrawing::DrawStops(HtmlWriter* svg) const {
  for (size_t s = 0; s < day_.stops.size(); ++s) {
    const bbk_stop_t& stop = day_.stops[s];
    // A stop without a known place is listed in the table, not drawn.
    if (stop.start.position_valid == 0) continue;
    const PlanePoint at = Pixel(stop.start.latitude_deg, stop.start.longitude_deg);
    char title[160];
    // The number comes from the index, so a stop skipped above leaves its number unused on the map
    // rather than shifting the later ones.
    std::snprintf(title, sizeof(title), "Stop %zu: %s to %s (%s)", s + 1,
                  FormatTimeKey(stop.start.time_key_s).c_str(),
                  FormatClockOfKey(stop.end.time_key_s).c_str(),
                  FormatDuration(stop.duration_s).c_str());
    svg->Open("g", {{"data-testid", "stop-marker"}, {"class", "stop"}});
    svg->Element("title", {}, title);
    svg->Empty("circle", {{"cx", DecimalText(at.x)}, {"cy", DecimalText(at.y)}, {"r", "9"}});
    // SVG places text by its baseline; 4 pixels down brings the number to the middle of the
    // circle.
    svg->Element("text", {{"x", DecimalText(at.x)}, {"y", DecimalText(at.y + 4)}},
                 std::to_string(s + 1));
    svg->Close();
  }
}

void MapDrawing::DrawEnds(HtmlWriter* svg) const {
  // first starts past the end so that min picks the first kept index; Fit has already made sure
  // that one exists.
  size_t first = day_.points.size(), last = 0;
  for (size_t i = 0; i < day_.points.size(); ++i) {
    if (!Kept(i)) continue;
    first = std::min(first, i);
    last = i;
  }
  const bbk_analysis_point_t& a = day_.points[first];
  const bbk_analysis_point_t& b = day_.points[last];
  const PlanePoint s = Pixel(a.latitude_deg, a.longitude_deg);
  const PlanePoint e = Pixel(b.latitude_deg, b.longitude_deg);
  // The end goes first, so where a vehicle returns to where it began the start triangle is painted
  // over the square.
  svg->Open("g", {{"data-testid", "track-end"}, {"class", "end-marker"}});
  svg->Element("title", {}, "End: " + FormatTimeKey(b.time_key_s));
  svg->Empty("rect", {{"x", DecimalText(e.x - 7)},
                      {"y", DecimalText(e.y - 7)},
                      {"width", "14"},
                      {"height", "14"}});
  svg->Close();
  svg->Open("g", {{"data-testid", "track-start"}, {"class", "start-marker"}});
  svg->Element("title", {}, "Start: " + FormatTimeKey(a.time_key_s));
  // The tip is 17 pixels above the position and the base 9 below, which puts the triangle's centre
  // of mass almost on the position itself.
  svg->Empty("path", {{"d", "M" + DecimalText(s.x) + " " + DecimalText(s.y - 17) + "L" +
                                DecimalText(s.x + 15) + " " + DecimalText(s.y + 9) + " " +
                                DecimalText(s.x - 15) + " " + DecimalText(s.y + 9) + "Z"}});
  svg->Close();
}

void MapDrawing::DrawScaleBar(HtmlWriter* svg) const {
  // Mercator stretches lengths away from the equator. At latitude 60, 10 projected metres per
  // pixel are 5 on the ground; 160 pixels then cover 800 m, the round length is 500 m and the bar
  // is 100 pixels long.
  const double ground_per_px = fit_.metres_per_pixel() * MercatorGroundScale(centre_latitude_);
  const double metres = RoundScaleLength(ground_per_px * kScaleBarMaxPx);
  if (metres <= 0) return;
  const double px = metres / ground_per_px;
  // Measured from the bottom edge, because the height differs from day to day.
  const double x = 16, y = height_ - 18;
  const std::string label =
      metres >= 1000 ? DecimalText(metres / 1000, 3) + " km" : DecimalText(metres, 0) + " m";
  svg->Open("g", {{"data-testid", "scale-bar"}, {"class", "scale-bar"}});
  svg->Empty("path", {{"d", "M" + DecimalText(x) + " " + DecimalText(y - 6) + "V" + DecimalText(y) +
                                "H" + DecimalText(x + px) + "V" + DecimalText(y - 6)}});
  svg->Element("text", {{"x", DecimalText(x + px / 2)}, {"y", DecimalText(y - 9)}}, label);
  svg->Close();
}

// The background comes first, or it would cover the track; trips follow the grey lines so that
// they stay on top where the two cross.
void MapDrawing::Draw(HtmlWriter* svg) const {
  svg->Empty("rect", {{"class", "map-ground"},
                      {"width", DecimalText(kMapWidth)},
                      {"height", DecimalText(height_)}});
  DrawOffTrip(svg);
  DrawTrips(svg);
  // Stops over the start and end markers, which are larger and show around
  // a stop at the same place.
  DrawEnds(svg);
  DrawStops(svg);
  DrawScaleBar(svg);
}

}  // namespace

std::string TripColour(size_t index) {
  // Wraps around after the last colour, so any index is valid.
  return kTripColours[index % (sizeof(kTripColours) / sizeof(kTripColours[0]))];
}

void WriteTrackMap(const FleetDay& day, HtmlWriter* html) {
  html->Open("section", {{"class", "panel"}, {"id", "map"}});
  html->Element("h2", {}, "Track");
  MapDrawing map(day);
  // Must come before height() and Draw, which use its result. The note carries the same test id as
  // the drawing, so a lookup finds an element either way.
  if (!map.Fit()) {
    html->Element("p", {{"data-testid", "track-map"}, {"class", "note"}},
                  "No position was recorded.");
    html->Close();
    return;
  }
  // All drawing numbers are in these viewBox units; the style sheet scales the whole drawing to
  // the panel's width.
  const std::string view = "0 0 " + DecimalText(kMapWidth) + " " + DecimalText(map.height());
  html->Open("svg", {{"data-testid", "track-map"},
                     {"class", "map"},
                     {"viewBox", view},
                     {"role", "img"},
                     {"aria-label", "The day's track, coloured by speed"}});
  map.Draw(html);
  html->Close();
  html->Open("div", {{"class", "legend"}, {"data-testid", "speed-legend"}});
  html->Element("span", {{"class", "legend-title"}}, "Speed:");
  for (const SpeedClass& c : kSpeedClasses) {
    html->Open("span", {{"class", "legend-item"}});
    // The swatch has no text; its size comes from the style sheet and its colour from the same
    // table as the paths.
    html->Element("span",
                  {{"class", "swatch-box"}, {"style", std::string("background:") + c.colour}}, "");
    html->Text(c.label);
    html->Close();
  }
  html->Close();
  html->Element("p", {{"class", "caption"}},
                "Web Mercator, north up. Trips are outlined in their colour (as in the trips "
                "table), stops numbered; the triangle marks the first position, the square the "
                "last. Grey: movement outside trips.");
  html->Close();
}

}  // namespace tools
}  // namespace bbkconv
