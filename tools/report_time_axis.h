// The time axis the day report's charts share: the span of the analysed
// days in time keys, mapped onto the same pixel columns in every chart, with
// ticks at whole hours of the recorder's clock.
#ifndef BBKCONV_TOOLS_REPORT_TIME_AXIS_H_
#define BBKCONV_TOOLS_REPORT_TIME_AXIS_H_

#include <cstdint>

#include "fleet_analysis.h"
#include "html_writer.h"

namespace bbkconv {
namespace tools {

// The charts' common drawing width and the plot area's sides within it.
constexpr double kChartWidth = 960;
constexpr double kPlotLeft = 150;
constexpr double kPlotRight = 945;

class TimeAxis {
 public:
  // The span of day's days, or of its points when it has no days. REQUIRES
  // for the other members: valid().
  explicit TimeAxis(const FleetDay& day);

  bool valid() const { return end_ > start_; }
  int64_t start() const { return start_; }
  int64_t end() const { return end_; }
  // The pixel column of a time key, clamped to the plot area.
  double ToX(double key_s) const;
  // The plot area's width in whole pixel columns.
  int columns() const;

  // Vertical grid lines and hour labels from top to bottom, the labels
  // below bottom.
  void Draw(double top, double bottom, HtmlWriter* svg) const;

 private:
  int64_t start_ = 0;
  int64_t end_ = 0;
};

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_REPORT_TIME_AXIS_H_
