/*
 * Draws a line chart as SVG in a drawing area of fixed size. The value range is worked out first,
 * because the grid and the lines both place their values by it, while the shared TimeAxis places
 * times. SVG paints in document order, so the bands go in first, then the grids, then the lines
 * over them and the legend last. The axis must be valid, since mapping a time divides by the
 * axis's span.
 */
#include "report_time_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bbkconv {
namespace tools {
namespace {

// The 30 units below the plot hold the hour labels, which TimeAxis::Draw puts at 200 + 14, and the
// legend near 224.
constexpr double kChartHeight = 230;
constexpr double kPlotTop = 12;
constexpr double kPlotBottom = 200;

struct ValueRange {
  double low;
  double high;
};

// The values' range widened to whole steps; at least one step.
ValueRange RangeOf(const TimeChart& chart) {
  // Starting with the bounds crossed lets the first sample set both, and leaves them crossed when
  // there is no sample.
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (const ChartSeries& s : chart.series) {
    for (const std::vector<TimeValue>& piece : s.pieces) {
      for (const TimeValue& p : piece) {
        low = std::min(low, p.v);
        high = std::max(high, p.v);
      }
    }
  }
  // Without samples one step from zero is used, so the axis can still be drawn.
  if (low > high) return {0, chart.value_step};
  const double step = chart.value_step;
  // With a step of 10, values from 3 to 47 give the range 0 to 50.
  ValueRange r{std::floor(low / step) * step, std::ceil(high / step) * step};
  // Equal values lying exactly on a step would give an empty range, and ToY would divide by zero:
  // 20 to 20 becomes 20 to 30.
  if (r.high <= r.low) r.high = r.low + step;
  return r;
}

double ToY(double v, const ValueRange& r) {
  // SVG's y grows downwards, so the low end sits at the plot's bottom. In a range of 0 to 50, the
  // value 25 lands at 200 - 0.5 * 188 = 106.
  return kPlotBottom - (v - r.low) / (r.high - r.low) * (kPlotBottom - kPlotTop);
}

void DrawValueAxis(const TimeChart& chart, const ValueRange& r, HtmlWriter* svg) {
  svg->Open("g", {{"class", "axis"}});
  // At most about six grid lines: every so many steps.
  const double steps = (r.high - r.low) / chart.value_step;
  // A range of 0 to 130 in steps of 10 has 13 steps; 13 / 6 rounds up to 3, so lines come at 0,
  // 30, 60, 90 and 120.
  const double every = chart.value_step * std::max(1.0, std::ceil(steps / 6));
  // The small allowance keeps the top line when repeated addition ends a hair above the range.
  for (double v = r.low; v <= r.high + every / 1000; v += every) {
    const std::string y = DecimalText(ToY(v, r));
    svg->Empty(
        "line",
        {{"x1", DecimalText(kPlotLeft)}, {"x2", DecimalText(kPlotRight)}, {"y1", y}, {"y2", y}});
    svg->Element("text",
                 {{"x", DecimalText(kPlotLeft - 6)},
                  {"y", DecimalText(ToY(v, r) + 4)},
                  {"text-anchor", "end"}},
                 DecimalText(v, 1) + " " + chart.unit);
  }
  svg->Close();
}

void DrawBands(const TimeChart& chart, const TimeAxis& axis, HtmlWriter* svg) {
  for (const TimeBand& band : chart.bands) {
    const double x0 = axis.ToX(band.start), x1 = axis.ToX(band.end);
    // ToX clamps both ends to the plot, and the width is at least 1, so a very short band still
    // shows.
    svg->Open("rect", {{"data-testid", chart.band_test_id},
                       {"class", "band"},
                       {"x", DecimalText(x0)},
                       {"y", DecimalText(kPlotTop)},
                       {"width", DecimalText(std::max(1.0, x1 - x0))},
                       {"height", DecimalText(kPlotBottom - kPlotTop)}});
    svg->Element("title", {}, band.title);
    svg->Close();
  }
}

std::string PathOf(const std::vector<TimeValue>& piece, const TimeAxis& axis, const ValueRange& r) {
  const std::vector<TimeValue> drawn = DecimateSeries(
      piece, static_cast<double>(axis.start()), static_cast<double>(axis.end()), axis.columns());
  std::string d;
  for (size_t k = 0; k < drawn.size(); ++k) {
    // After "L" further coordinate pairs continue the line, so a space is enough from the third
    // point on.
    d += k == 0 ? "M" : (k == 1 ? "L" : " ");
    d += DecimalText(axis.ToX(drawn[k].t)) + " " + DecimalText(ToY(drawn[k].v, r));
  }
  // A lone sample is drawn as a dot: a line of no length with round caps.
  if (drawn.size() == 1) d += "h0.1";
  return d;
}

void DrawLegend(const TimeChart& chart, HtmlWriter* svg) {
  if (chart.series.size() < 2) return;
  double x = kPlotLeft;
  for (const ChartSeries& s : chart.series) {
    svg->Empty("line", {{"x1", DecimalText(x)},
                        {"x2", DecimalText(x + 22)},
                        {"y1", DecimalText(kChartHeight - 6)},
                        {"y2", DecimalText(kChartHeight - 6)},
                        {"stroke", s.colour},
                        {"class", "swatch"}});
    svg->Element("text", {{"x", DecimalText(x + 28)}, {"y", DecimalText(kChartHeight - 2)}},
                 s.name);
    x += 160;
  }
}

}  // namespace

void WriteTimeChart(const TimeChart& chart, const TimeAxis& axis, HtmlWriter* html) {
  const ValueRange range = RangeOf(chart);
  html->Open("svg",
             {{"data-testid", chart.test_id},
              {"class", "chart"},
              {"viewBox", "0 0 " + DecimalText(kChartWidth) + " " + DecimalText(kChartHeight)},
              {"role", "img"},
              {"aria-label", chart.label}});
  DrawBands(chart, axis, html);
  DrawValueAxis(chart, range, html);
  axis.Draw(kPlotTop, kPlotBottom, html);
  for (const ChartSeries& s : chart.series) {
    html->Open("g", {{"class", "series"}, {"stroke", s.colour}});
    html->Element("title", {}, s.name);
    for (const std::vector<TimeValue>& piece : s.pieces) {
      // Each piece gets a path of its own, which leaves the gaps between pieces undrawn.
      if (!piece.empty()) html->Empty("path", {{"d", PathOf(piece, axis, range)}});
    }
    html->Close();
  }
  DrawLegend(chart, html);
  html->Close();
}

}  // namespace tools
}  // namespace bbkconv
