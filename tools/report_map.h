// The day report's map: the track drawn to scale in Web Mercator, each
// trip as one line (data-testid "trip-line") under its speed-coloured
// course, the stops numbered ("stop-marker"), start and end marked, a speed
// legend and a scale bar.
#ifndef BBKCONV_TOOLS_REPORT_MAP_H_
#define BBKCONV_TOOLS_REPORT_MAP_H_

#include <string>

#include "fleet_analysis.h"
#include "html_writer.h"

namespace bbkconv {
namespace tools {

// The colour of trip index (cycling through a few that tell neighbours
// apart): for the map and the trips table.
std::string TripColour(size_t index);

// Writes the map section (data-testid "track-map"). REQUIRES: day holds
// its points.
void WriteTrackMap(const FleetDay& day, HtmlWriter* html);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_REPORT_MAP_H_
