// The fleet commands' tables of an analysis: one row per trip, per stop,
// or per file and day.
#ifndef BBKCONV_TOOLS_FLEET_TABLES_H_
#define BBKCONV_TOOLS_FLEET_TABLES_H_

#include <vector>

#include "fleet_analysis.h"
#include "fleet_table.h"

namespace bbkconv {
namespace tools {

// Number, start and end (time and place), duration, idle, distance, top and
// average speed, whether the data ended inside it, and the odometer.
FleetTable TripTable(const FleetDay& day);

// Number, start and end, duration, time with the ignition on, idle, place.
FleetTable StopTable(const FleetDay& day);

// One row per file and day: the day's figures, its alarms by type and its
// temperatures.
FleetTable SummaryTable(const std::vector<FleetDay>& days);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_FLEET_TABLES_H_
