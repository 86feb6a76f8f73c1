// The day report: one self-contained HTML page (inline CSS and SVG, no
// script, nothing fetched) of a file's analysis: title, summary, map,
// charts, alarm timeline and the trips and stops tables.
#ifndef BBKCONV_TOOLS_REPORT_PAGE_H_
#define BBKCONV_TOOLS_REPORT_PAGE_H_

#include <string>

#include "fleet_analysis.h"

namespace bbkconv {
namespace tools {

// The page. REQUIRES: day holds its points.
std::string MakeDayReport(const FleetDay& day);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_REPORT_PAGE_H_
