// The day report's tables and figures: the trips and stops tables (the
// same tables the trips and stops commands print) and the summary of the
// day's figures, straight from the analysis.
#ifndef BBKCONV_TOOLS_REPORT_TABLES_H_
#define BBKCONV_TOOLS_REPORT_TABLES_H_

#include "fleet_analysis.h"
#include "html_writer.h"

namespace bbkconv {
namespace tools {

// The summary section (data-testid "summary"): distance, driving, idle,
// parked and no-data time, top and average speed, trips, records, dropped
// samples and alarms over all the file's days, how the time was spent, and
// with several days a row for each.
void WriteSummaryFigures(const FleetDay& day, HtmlWriter* html);

// The trips table (data-testid "trips-table"), a row per trip, each with
// its colour on the map.
void WriteTripsTable(const FleetDay& day, HtmlWriter* html);

// The stops table (data-testid "stops-table"), a row per stop.
void WriteStopsTable(const FleetDay& day, HtmlWriter* html);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_REPORT_TABLES_H_
