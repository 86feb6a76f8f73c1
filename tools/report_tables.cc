/*
 * Writes one file's analysed days as HTML sections: summary figures with a proportional time bar,
 * a table by day, and the trips and stops tables. The figures are added up here from the day
 * summaries, while the tables arrive as FleetTable values that one shared routine turns into
 * markup. Everything goes to the caller's HtmlWriter, whose Open and Close calls must pair up. The
 * section helper leaves its section open, so each public function ends with the Close that matches
 * it.
 */
#include "report_tables.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fleet_tables.h"
#include "fleet_time.h"
#include "report_map.h"

namespace bbkconv {
namespace tools {
namespace {

// The file's figures: the days' added up.
struct Totals {
  double distance_m = 0;
  int64_t driving_s = 0, idle_s = 0, parked_s = 0, no_data_s = 0;
  double max_speed_kmh = 0;
  int64_t trips = 0, records = 0, dropped = 0, alarms = 0;
};

// Adds the days up field by field, except for the top speed, where the largest day wins. Without
// days the figures all stay zero.
Totals TotalsOf(const FleetDay& day) {
  Totals t;
  for (const bbk_day_summary_t& d : day.days) {
    t.distance_m += d.distance_m;
    t.driving_s += d.driving_s;
    t.idle_s += d.idle_s;
    t.parked_s += d.parked_s;
    t.no_data_s += d.no_data_s;
    t.max_speed_kmh = std::max(t.max_speed_kmh, d.max_speed_kmh);
    t.trips += d.trip_count;
    t.records += d.records;
    // The four reasons for dropping a sample are folded into one count here; the report does not
    // show them apart.
    t.dropped += d.dropped.no_fix + d.dropped.zero + d.dropped.duplicate + d.dropped.jump;
    t.alarms += d.alarm_count;
  }
  return t;
}

// Rounds to the given number of decimals: 12.345 with one decimal gives "12.3". snprintf bounds
// the text to the buffer, so a longer number would be cut, not overrun it.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.*f", decimals, value);
  return text;
}

void Figure(const char* name, const std::string& value, const char* unit, HtmlWriter* html) {
  html->Open("div", {{"class", "figure"}});
  html->Element("div", {{"class", "figure-value"}}, value);
  // An empty unit drops the brackets as well: "distance" with "km" reads "distance (km)", "trips"
  // with "" stays "trips". The unit must not be null, as its first character is read.
  html->Element("div", {{"class", "figure-name"}},
                std::string(name) + (*unit ? " (" : "") + unit + (*unit ? ")" : ""));
  html->Close();
}

// A bar of the time driving, idle, parked and without data, in proportion.
void TimeSplit(const Totals& t, HtmlWriter* html) {
  const int64_t all = t.driving_s + t.idle_s + t.parked_s + t.no_data_s;
  // With no time at all there is nothing to divide, and the percentages below would divide by
  // zero.
  if (all <= 0) return;
  struct Part {
    const char* name;
    const char* css;
    int64_t seconds;
  };
  const Part parts[] = {{"driving", "driving", t.driving_s},
                        {"idle", "idle", t.idle_s},
                        {"parked", "parked", t.parked_s},
                        {"no data", "nodata", t.no_data_s}};
  html->Open("div", {{"class", "time-split"}, {"data-testid", "time-split"}});
  for (const Part& p : parts) {
    if (p.seconds <= 0) continue;
    // The share of the whole: 21600 s driving out of 86400 s gives 25, written as "width:25.000%".
    const double percent = 100.0 * static_cast<double>(p.seconds) / static_cast<double>(all);
    html->Open("div", {{"class", std::string("part ") + p.css},
                       {"style", "width:" + Fixed(percent, 3) + "%"},
                       {"title", std::string(p.name) + " " + FormatDuration(p.seconds)}});
    // A part narrower than 8 percent gets no text inside it; its name and duration can still be
    // read from the title.
    if (percent >= 8) html->Text(p.name);
    html->Close();
  }
  html->Close();
}

// The columns of table people see, as an HTML table with a row per row.
void WriteTable(const FleetTable& table, const char* test_id, bool trip_colours, HtmlWriter* html) {
  html->Open("div", {{"class", "table-wrap"}});
  html->Open("table", {{"data-testid", test_id}});
  html->Open("thead");
  html->Open("tr");
  for (const Column& c : table.columns) {
    // The body rows apply the same ForPeople test. If the two differed, the cells would no longer
    // stand under their headings.
    if (ForPeople(c)) html->Element("th", {}, c.title);
  }
  html->Close();
  html->Close();
  html->Open("tbody");
  for (size_t r = 0; r < table.rows.size(); ++r) {
    html->Open("tr");
    for (size_t c = 0; c < table.columns.size(); ++c) {
      if (!ForPeople(table.columns[c])) continue;
      // Cells are found by the column's index in the full table, hidden columns included, so a row
      // needs a cell for each column.
      const Cell& cell = table.rows[r][c];
      const bool number = cell.kind == CellKind::kInteger || cell.kind == CellKind::kNumber ||
                          cell.kind == CellKind::kDuration;
      html->Open("td", {{"class", number ? "num" : "txt"}});
      // The colour follows the row's index, so the rows must stay in the order of the trips for
      // the colours to match the map. The test is on the table's first column, hidden or not, not
      // on the first one shown.
      if (trip_colours && c == 0) {
        html->Element("span", {{"class", "swatch-box"}, {"style", "background:" + TripColour(r)}},
                      "");
      }
      html->Text(CellText(table.columns[c], cell));
      html->Close();
    }
    html->Close();
  }
  html->Close();
  html->Close();
  html->Close();
}

// Returns with the section still open; the caller writes the content and then closes it.
void OpenSection(const char* id, const std::string& heading, HtmlWriter* html) {
  html->Open("section", {{"class", "panel"}, {"id", id}});
  html->Element("h2", {}, heading);
}

}  // namespace

void WriteSummaryFigures(const FleetDay& day, HtmlWriter* html) {
  OpenSection("summary", "Summary", html);
  const Totals t = TotalsOf(day);
  html->Open("div", {{"class", "figures"}, {"data-testid", "summary"}});
  Figure("distance", Fixed(t.distance_m / 1000.0, 1), "km", html);
  Figure("driving", FormatDuration(t.driving_s), "", html);
  Figure("idle", FormatDuration(t.idle_s), "", html);
  Figure("parked", FormatDuration(t.parked_s), "", html);
  Figure("no data", FormatDuration(t.no_data_s), "", html);
  Figure("max speed", Fixed(t.max_speed_kmh, 0), "km/h", html);
  // One day's average is the analysis's own; over several, distance over
  // driving time as the analysis defines it.
  const double avg = day.days.size() == 1 ? day.days[0].avg_speed_kmh
                     : t.driving_s > 0    ? t.distance_m / 1000.0 / (t.driving_s / 3600.0)
                                          : 0;
  // For several days, 90 km over 5400 s of driving gives 90 / 1.5 = 60.0 km/h. With no driving
  // time the average is 0 instead of a division by zero.
  Figure("avg speed", Fixed(avg, 1), "km/h", html);
  Figure("trips", std::to_string(t.trips), "", html);
  Figure("records", std::to_string(t.records), "", html);
  Figure("dropped samples", std::to_string(t.dropped), "", html);
  Figure("alarms", std::to_string(t.alarms), "", html);
  html->Close();
  TimeSplit(t, html);
  // For a single day the table would only repeat the figures above it.
  if (day.days.size() > 1) {
    html->Element("h3", {}, "By day");
    WriteTable(SummaryTable({day}), "days-table", false, html);
  }
  html->Close();
}

void WriteTripsTable(const FleetDay& day, HtmlWriter* html) {
  OpenSection("trips", "Trips (" + std::to_string(day.trips.size()) + ")", html);
  WriteTable(TripTable(day), "trips-table", true, html);
  html->Close();
}

void WriteStopsTable(const FleetDay& day, HtmlWriter* html) {
  OpenSection("stops", "Stops (" + std::to_string(day.stops.size()) + ")", html);
  WriteTable(StopTable(day), "stops-table", false, html);
  html->Close();
}

}  // namespace tools
}  // namespace bbkconv
