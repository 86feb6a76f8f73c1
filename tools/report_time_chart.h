// A line chart over the day report's time axis: one or more series, each
// broken where no data lies between samples and decimated to the plot's
// pixel columns, with a value axis and, behind, shaded time bands.
#ifndef BBKCONV_TOOLS_REPORT_TIME_CHART_H_
#define BBKCONV_TOOLS_REPORT_TIME_CHART_H_

#include <string>
#include <vector>

#include "html_writer.h"
#include "report_geometry.h"
#include "report_time_axis.h"

namespace bbkconv {
namespace tools {

struct ChartSeries {
  std::string name;
  std::string colour;
  std::vector<std::vector<TimeValue>> pieces;  // t: time keys; each piece drawn as one line
};

struct TimeBand {
  double start;  // time keys
  double end;
  std::string title;
};

struct TimeChart {
  const char* test_id = "";  // the chart's data-testid
  const char* label = "";    // for assistive technology
  std::string unit;          // of the values, for the axis
  double value_step = 10;    // the value grid's step; the range widens to whole steps
  std::vector<ChartSeries> series;
  std::vector<TimeBand> bands;
  const char* band_test_id = "";
};

// Writes chart as an <svg> over axis. REQUIRES: axis.valid().
void WriteTimeChart(const TimeChart& chart, const TimeAxis& axis, HtmlWriter* html);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_REPORT_TIME_CHART_H_
