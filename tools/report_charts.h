// The day report's charts over time: the speed with the trips shaded
// behind it, the inside and outside temperatures, and the alarm timeline
// (a row per alarm type, a bar per episode).
#ifndef BBKCONV_TOOLS_REPORT_CHARTS_H_
#define BBKCONV_TOOLS_REPORT_CHARTS_H_

#include "fleet_analysis.h"
#include "html_writer.h"
#include "report_time_axis.h"

namespace bbkconv {
namespace tools {

// Each writes its section; a day with nothing to draw gets a note in place
// of the chart, under the same data-testid. REQUIRES: day holds its points.
void WriteSpeedChart(const FleetDay& day, const TimeAxis& axis, HtmlWriter* html);
void WriteTemperatureChart(const FleetDay& day, const TimeAxis& axis, HtmlWriter* html);
void WriteAlarmTimeline(const FleetDay& day, const TimeAxis& axis, HtmlWriter* html);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_REPORT_CHARTS_H_
