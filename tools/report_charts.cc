/*
 * Writes three panels of a day report as HTML, each a section with a heading and either a chart or
 * a note. The speed and temperature panels turn the day's points into series through Pieces and
 * leave the drawing to WriteTimeChart; the alarm timeline builds its own SVG, first the rows, then
 * the axis, then the bars. The caller supplies the TimeAxis, so panels given the same one share a
 * time scale. OpenSection leaves its section open, and each writer must close it on every path.
 */
#include "report_charts.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fleet_time.h"
#include "report_time_chart.h"
#include "utf8_text.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kSpeedColour[] = "#1f5fbf";
constexpr char kInsideColour[] = "#d9480f";
constexpr char kOutsideColour[] = "#1971c2";
constexpr double kRowHeight = 26;
constexpr double kTimelineTop = 8;
constexpr size_t kMaxLabelCodePoints = 22;

// The values value(point) of the points has(point) admits, in pieces broken
// where more than the analysis's longest sample interval lies between two.
template <typename Has, typename Value>
std::vector<std::vector<TimeValue>> Pieces(const FleetDay& day, Has has, Value value) {
  std::vector<std::vector<TimeValue>> pieces;
  int64_t last = 0;
  for (const bbk_analysis_point_t& p : day.points) {
    if (!has(p)) continue;
    // last moves only with admitted points, so rejected ones do not bridge a gap. With a longest
    // interval of 60 s, times 0, 30, 90 and 151 make two pieces, the first three and 151 alone: a
    // gap of exactly 60 does not break.
    if (pieces.empty() || p.time_key_s - last > day.options.max_sample_interval_s) {
      pieces.emplace_back();
    }
    pieces.back().push_back({static_cast<double>(p.time_key_s), value(p)});
    last = p.time_key_s;
  }
  return pieces;
}

void OpenSection(const char* id, const char* heading, HtmlWriter* html) {
  html->Open("section", {{"class", "panel"}, {"id", id}});
  html->Element("h2", {}, heading);
}

void Note(const char* test_id, const char* text, HtmlWriter* html) {
  html->Element("p", {{"data-testid", test_id}, {"class", "note"}}, text);
}

// The label of an alarm row: the name, cut to fit the label column.
std::string RowLabel(const std::string& name) {
  const std::string printable = PrintableText(name);
  if (CodePointCount(printable) <= kMaxLabelCodePoints) return printable;
  std::string cut;
  size_t points = 0;
  for (char c : printable) {
    // A byte of the form 10xxxxxx continues a character; any other starts one and is counted. The
    // loop stops where the 22nd starts, so a name of 30 code points keeps 21, the ellipsis makes
    // 22, and no character is split.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++points > kMaxLabelCodePoints - 1) {
      break;
    }
    cut += c;
  }
  return cut + "\xE2\x80\xA6";  // an ellipsis
}

}  // namespace

void WriteSpeedChart(const FleetDay& day, const TimeAxis& axis, HtmlWriter* html) {
  OpenSection("speed", "Speed", html);
  TimeChart chart;
  chart.test_id = "speed-chart";
  chart.label = "Speed over the day";
  chart.unit = "km/h";
  chart.value_step = 20;
  // Only points dropped as duplicates are left out; those with another drop reason are still
  // drawn.
  chart.series.push_back(
      {"speed", kSpeedColour,
       Pieces(
           day, [](const bbk_analysis_point_t& p) { return p.drop_reason != BBK_DROP_DUPLICATE; },
           [](const bbk_analysis_point_t& p) { return p.speed_kmh; })});
  chart.band_test_id = "trip-band";
  for (size_t i = 0; i < day.trips.size(); ++i) {
    const bbk_trip_t& t = day.trips[i];
    chart.bands.push_back(
        {static_cast<double>(t.start.time_key_s), static_cast<double>(t.end.time_key_s),
         "Trip " + std::to_string(i + 1) + ": " + FormatClockOfKey(t.start.time_key_s) + " to " +
             FormatClockOfKey(t.end.time_key_s)});
  }
  if (day.points.empty()) {
    Note("speed-chart", "No sample was recorded.", html);
  } else {
    WriteTimeChart(chart, axis, html);
    html->Element("p", {{"class", "caption"}}, "Shaded: the trips.");
  }
  html->Close();
}

void WriteTemperatureChart(const FleetDay& day, const TimeAxis& axis, HtmlWriter* html) {
  OpenSection("temperature", "Temperatures", html);
  TimeChart chart;
  chart.test_id = "temperature-chart";
  chart.label = "Inside and outside temperatures over the day";
  chart.unit = "°C";
  chart.value_step = 5;
  auto inside = Pieces(
      day, [](const bbk_analysis_point_t& p) { return p.temperature_inside_valid != 0; },
      [](const bbk_analysis_point_t& p) { return p.temperature_inside_c; });
  auto outside = Pieces(
      day, [](const bbk_analysis_point_t& p) { return p.temperature_outside_valid != 0; },
      [](const bbk_analysis_point_t& p) { return p.temperature_outside_c; });
  // A series without values is left out, so one kind of reading is enough for a chart and the note
  // appears only when both are missing.
  if (!inside.empty()) chart.series.push_back({"inside", kInsideColour, std::move(inside)});
  if (!outside.empty()) chart.series.push_back({"outside", kOutsideColour, std::move(outside)});
  if (chart.series.empty()) {
    Note("temperature-chart", "No temperature was recorded.", html);
  } else {
    WriteTimeChart(chart, axis, html);
  }
  html->Close();
}

void WriteAlarmTimeline(const FleetDay& day, const TimeAxis& axis, HtmlWriter* html) {
  OpenSection("alarms", "Alarms", html);
  if (day.episodes.empty()) {
    Note("alarm-timeline", "No alarm was recorded.", html);
    html->Close();
    return;
  }
  // A row per type, in the order of the type codes; the row's name is the
  // name of its first episode.
  std::map<int32_t, std::string> rows;
  // emplace does not overwrite, so a later episode with another name for the same type leaves the
  // row's label alone; its own title still shows its own name.
  for (const AlarmEpisode& e : day.episodes) rows.emplace(e.type, e.name);
  std::map<int32_t, double> row_y;
  // Three rows give 8 + 3 * 26 + 24 = 110, the last 24 being left below the rows.
  const double height = kTimelineTop + kRowHeight * static_cast<double>(rows.size()) + 24;
  html->Open("svg", {{"data-testid", "alarm-timeline"},
                     {"class", "chart timeline"},
                     {"viewBox", "0 0 " + DecimalText(kChartWidth) + " " + DecimalText(height)},
                     {"role", "img"},
                     {"aria-label", "Alarm episodes over the day, a row per type"}});
  double y = kTimelineTop;
  for (const auto& [type, name] : rows) {
    // Kept for the bars drawn later: three rows start at 8, 34 and 60, and y ends at 86, the lower
    // bound passed to axis.Draw.
    row_y[type] = y;
    html->Open("g", {{"data-testid", "alarm-row"}, {"class", "alarm-row"}});
    html->Empty("rect", {{"class", "row-ground"},
                         {"x", DecimalText(kPlotLeft)},
                         {"y", DecimalText(y)},
                         {"width", DecimalText(kPlotRight - kPlotLeft)},
                         {"height", DecimalText(kRowHeight - 4)}});
    html->Element(
        "text",
        {{"x", DecimalText(kPlotLeft - 8)}, {"y", DecimalText(y + 15)}, {"text-anchor", "end"}},
        RowLabel(name));
    html->Close();
    y += kRowHeight;
  }
  axis.Draw(kTimelineTop, y, html);
  // SVG paints in document order, so the bars come after the row grounds and the axis to lie on
  // top of them. Each type is found in row_y, because the rows were built from these same
  // episodes.
  for (const AlarmEpisode& e : day.episodes) {
    const double x0 = axis.ToX(static_cast<double>(e.start.time_key_s));
    const double x1 = axis.ToX(static_cast<double>(e.end.time_key_s));
    char counts[64];
    std::snprintf(counts, sizeof(counts), " (%lld record%s)", static_cast<long long>(e.records),
                  e.records == 1 ? "" : "s");
    // An episode that starts and ends in the same second would have width 0 and not show, so a bar
    // is at least 2 wide. The rect is opened, not written empty, to hold the title that browsers
    // show as its tooltip.
    html->Open("rect", {{"data-testid", "alarm-episode"},
                        {"class", "episode"},
                        {"x", DecimalText(x0)},
                        {"y", DecimalText(row_y[e.type] + 2)},
                        {"width", DecimalText(std::max(2.0, x1 - x0))},
                        {"height", DecimalText(kRowHeight - 8)}});
    html->Element("title", {},
                  e.name + ": " + FormatTimeKey(e.start.time_key_s) + " to " +
                      FormatClockOfKey(e.end.time_key_s) + counts);
    html->Close();
  }
  // Closes the svg, then the section that OpenSection left open.
  html->Close();
  html->Close();
}

}  // namespace tools
}  // namespace bbkconv
