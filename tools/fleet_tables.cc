/*
 * Lays out analysed trips, stops and days as tables of typed cells. Each table is built in two
 * halves, a list of columns and a function or loop that fills the rows, and only their order ties
 * the two together: a column added, moved or removed needs the same change in the cells. Helpers
 * come in pairs for the groups that people read joined and programs read apart. Missing values
 * become empty cells rather than being left out, which keeps later cells under their headings.
 */
#include "fleet_tables.h"

#include <cstdio>
#include <string>

#include "fleet_time.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr double kMetresPerKm = 1000.0;

// People's and programs' columns for a place: "latitude, longitude" for
// people, the two numbers for programs.
void AddPlaceColumns(const std::string& prefix, const std::string& title,
                     std::vector<Column>* columns) {
  // The order place, latitude, longitude is the one AddPlaceCells fills. The prefix keeps keys
  // apart when a table has two places, as in start_latitude and end_latitude. The number columns
  // have no title because people never see them.
  columns->push_back({prefix + "place", title, 0, 0, Audience::kPeople});
  columns->push_back({prefix + "latitude", "", 0, 6, Audience::kPrograms});
  columns->push_back({prefix + "longitude", "", 0, 6, Audience::kPrograms});
}

void AddPlaceCells(const bbk_place_t& place, std::vector<Cell>* row) {
  if (place.position_valid == 0) {
    // One empty cell for each of the three place columns.
    row->insert(row->end(), 3, Cell());
    return;
  }
  char text[64];
  // The joined text fixes its own 5 decimals, since a text cell ignores the column's: 52.52 and
  // 13.405 give "52.52000, 13.40500". The separate numbers get 6 from their columns.
  std::snprintf(text, sizeof(text), "%.5f, %.5f", place.latitude_deg, place.longitude_deg);
  row->push_back(TextCell(text));
  row->push_back(NumberCell(place.latitude_deg));
  row->push_back(NumberCell(place.longitude_deg));
}

// Rows are numbered from 1 for the reader, while the vectors count from 0.
Cell Index(size_t index) { return IntegerCell(static_cast<int64_t>(index) + 1); }

// The value is not rounded here; the column does that. 12340 metres become 12.34, shown as "12.3"
// in the summary, "12.34" in the trip table and "12.340" in CSV.
Cell Kilometres(double metres) { return NumberCell(metres / kMetresPerKm); }

// A temperature's "min / avg / max" for people and the three for programs.
void AddTemperatureColumns(const std::string& key, const std::string& title,
                           std::vector<Column>* columns) {
  columns->push_back({key, title, 0, 0, Audience::kPeople});
  // The separate figures run min, max, avg, unlike the joined text with the average in the middle.
  // AddTemperatureCells pushes its numbers in this same order.
  for (const char* figure : {"_min_c", "_max_c", "_avg_c"}) {
    columns->push_back({key + figure, "", 1, 2, Audience::kPrograms});
  }
}

void AddTemperatureCells(bool valid, double min, double max, double avg, std::vector<Cell>* row) {
  if (!valid) {
    // The joined column and its three figures all stay empty, so a day without readings does not
    // look like one at 0 degrees.
    row->insert(row->end(), 4, Cell());
    return;
  }
  char text[96];
  std::snprintf(text, sizeof(text), "%.1f / %.1f / %.1f", min, avg, max);
  row->push_back(TextCell(text));
  row->push_back(NumberCell(min));
  row->push_back(NumberCell(max));
  row->push_back(NumberCell(avg));
}

// The alarm tallies of one day, by name, in the analysis's order (by type).
std::vector<NamedCount> AlarmsOfDay(const FleetDay& day, size_t day_index) {
  std::vector<NamedCount> counts;
  for (const AlarmTally& t : day.tallies) {
    // A day without tallies yields an empty list, which prints as "-" in text, as an empty field
    // in CSV and as an empty object in JSON.
    if (t.day_index == static_cast<int32_t>(day_index)) counts.push_back({t.name, t.count});
  }
  return counts;
}

// People get only this sum, programs also its four parts: 3 without a fix, 1 at zero, 0 duplicates
// and 2 jumps show as 6.
int64_t DroppedTotal(const bbk_drop_counts_t& d) {
  return d.no_fix + d.zero + d.duplicate + d.jump;
}

std::vector<Column> SummaryColumns() {
  // Fields left out take the Column defaults: no decimals, and visible to everyone. These 20
  // entries match the 20 cells that SummaryRow starts with; the two temperature groups add 4 each,
  // making 28.
  std::vector<Column> c = {
      {"file", "file"},
      {"terminal_id", "vehicle"},
      {"date", "date"},
      {"distance_km", "km", 1, 3},
      {"driving_s", "driving"},
      {"idle_s", "idle"},
      {"parked_s", "parked"},
      {"no_data_s", "no data"},
      {"max_speed_kmh", "max km/h", 1, 2},
      {"avg_speed_kmh", "avg km/h", 1, 2},
      {"trips", "trips"},
      {"stops", "stops", 0, 0, Audience::kPrograms},
      {"records", "records"},
      {"dropped", "dropped"},
      {"dropped_no_fix", "", 0, 0, Audience::kPrograms},
      {"dropped_zero", "", 0, 0, Audience::kPrograms},
      {"dropped_duplicate", "", 0, 0, Audience::kPrograms},
      {"dropped_jump", "", 0, 0, Audience::kPrograms},
      {"alarms", "alarms"},
      {"alarms_by_type", "by type"},
  };
  AddTemperatureColumns("temperature_inside", "inside °C min/avg/max", &c);
  AddTemperatureColumns("temperature_outside", "outside °C min/avg/max", &c);
  return c;
}

std::vector<Cell> SummaryRow(const FleetDay& file, size_t index) {
  // index serves twice, as the position in file.days and as the day_index the alarm tallies are
  // matched against. It must be below file.days.size().
  const bbk_day_summary_t& d = file.days[index];
  std::vector<Cell> row = {
      TextCell(file.file),
      TextCell(file.terminal_id),
      TextCell(FormatDate(d.year, d.month, d.day)),
      Kilometres(d.distance_m),
      DurationCell(d.driving_s),
      DurationCell(d.idle_s),
      DurationCell(d.parked_s),
      DurationCell(d.no_data_s),
      NumberCell(d.max_speed_kmh),
      NumberCell(d.avg_speed_kmh),
      IntegerCell(d.trip_count),
      IntegerCell(d.stop_count),
      IntegerCell(d.records),
      IntegerCell(DroppedTotal(d.dropped)),
      IntegerCell(d.dropped.no_fix),
      IntegerCell(d.dropped.zero),
      IntegerCell(d.dropped.duplicate),
      IntegerCell(d.dropped.jump),
      IntegerCell(d.alarm_count),
      CountsCell(AlarmsOfDay(file, index)),
  };
  // Inside comes before outside, as in SummaryColumns.
  AddTemperatureCells(d.temperature_inside_valid != 0, d.temperature_inside_min_c,
                      d.temperature_inside_max_c, d.temperature_inside_avg_c, &row);
  AddTemperatureCells(d.temperature_outside_valid != 0, d.temperature_outside_min_c,
                      d.temperature_outside_max_c, d.temperature_outside_avg_c, &row);
  return row;
}

}  // namespace

FleetTable TripTable(const FleetDay& day) {
  FleetTable t;
  // The columns are assembled in three steps because the two places, from helpers, sit between the
  // times and the figures: 3, then 3 for each place, then 8, which makes 17 cells in each row.
  t.columns = {{"trip", "trip"}, {"start", "start"}, {"end", "end"}};
  AddPlaceColumns("start_", "from", &t.columns);
  AddPlaceColumns("end_", "to", &t.columns);
  const std::vector<Column> figures = {
      {"duration_s", "duration"},
      {"idle_s", "idle"},
      {"distance_km", "km", 2, 3},
      {"max_speed_kmh", "max km/h", 1, 2},
      {"avg_speed_kmh", "avg km/h", 1, 2},
      {"truncated", "open at end"},
      {"odometer_start", "", 0, 0, Audience::kPrograms},
      {"odometer_end", "", 0, 0, Audience::kPrograms},
  };
  t.columns.insert(t.columns.end(), figures.begin(), figures.end());
  for (size_t i = 0; i < day.trips.size(); ++i) {
    const bbk_trip_t& trip = day.trips[i];
    std::vector<Cell> row = {Index(i), TimeCell(trip.start.time_key_s),
                             TimeCell(trip.end.time_key_s)};
    AddPlaceCells(trip.start, &row);
    AddPlaceCells(trip.end, &row);
    row.push_back(DurationCell(trip.duration_s));
    row.push_back(DurationCell(trip.idle_s));
    row.push_back(Kilometres(trip.distance_m));
    row.push_back(NumberCell(trip.max_speed_kmh));
    row.push_back(NumberCell(trip.avg_speed_kmh));
    row.push_back(IntegerCell(trip.truncated));
    // One flag covers both readings. Without it the cells stay empty, null in JSON, instead of
    // passing off a number as a reading.
    row.push_back(trip.odometer_valid != 0 ? IntegerCell(trip.odometer_start) : Cell());
    row.push_back(trip.odometer_valid != 0 ? IntegerCell(trip.odometer_end) : Cell());
    t.rows.push_back(std::move(row));
  }
  return t;
}

FleetTable StopTable(const FleetDay& day) {
  FleetTable t;
  // Six columns, then the place's three at the end, so AddPlaceCells must come last for each row.
  t.columns = {{"stop", "stop"},
               {"start", "start"},
               {"end", "end"},
               {"duration_s", "duration"},
               {"ignition_on_s", "ignition on"},
               {"idle_s", "idle"}};
  AddPlaceColumns("", "place", &t.columns);
  for (size_t i = 0; i < day.stops.size(); ++i) {
    const bbk_stop_t& stop = day.stops[i];
    // The ignition time is left empty when the ignition state is not known, which keeps "unknown"
    // distinct from a known 0 seconds.
    std::vector<Cell> row = {Index(i),
                             TimeCell(stop.start.time_key_s),
                             TimeCell(stop.end.time_key_s),
                             DurationCell(stop.duration_s),
                             stop.ignition_known != 0 ? DurationCell(stop.ignition_on_s) : Cell(),
                             DurationCell(stop.idle_s)};
    // A stop has a single place in the table, taken from its start; the end gives only its time.
    AddPlaceCells(stop.start, &row);
    t.rows.push_back(std::move(row));
  }
  return t;
}

FleetTable SummaryTable(const std::vector<FleetDay>& days) {
  FleetTable t;
  t.columns = SummaryColumns();
  for (const FleetDay& file : days) {
    // Rows follow the order of the files and, within one, of its days. A file without days adds no
    // row.
    for (size_t i = 0; i < file.days.size(); ++i) t.rows.push_back(SummaryRow(file, i));
  }
  return t;
}

}  // namespace tools
}  // namespace bbkconv
