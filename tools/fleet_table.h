// The tables of the fleet commands (trips, stops, day summaries), kept as
// typed cells so that one table is shown three ways: aligned text for
// people, CSV (RFC 4180) and JSON for programs, and in the day report.
#ifndef BBKCONV_TOOLS_FLEET_TABLE_H_
#define BBKCONV_TOOLS_FLEET_TABLE_H_

#include <json/value.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bbkconv {
namespace tools {

enum class CellKind {
  kNone,  // no value: "-" in text, empty in CSV, null in JSON
  kText,  // any bytes; shown as valid UTF-8
  kInteger,
  kNumber,    // shown with the column's decimals
  kDuration,  // seconds: H:MM:SS in text, seconds for programs
  kTime,      // a time key: "YYYY-MM-DD HH:MM:SS" everywhere
  kCounts     // named counts (alarms by type)
};

struct NamedCount {
  std::string name;
  int64_t count;
};

struct Cell {
  CellKind kind = CellKind::kNone;
  std::string text;
  int64_t integer = 0;  // also the seconds of a duration and the key of a time
  double number = 0;
  std::vector<NamedCount> counts;
};

Cell TextCell(std::string text);
Cell IntegerCell(int64_t value);
Cell NumberCell(double value);
Cell DurationCell(int64_t seconds);
Cell TimeCell(int64_t key_s);
Cell CountsCell(std::vector<NamedCount> counts);

// Who a column is for: some figures read better joined for people (a
// place as "latitude, longitude") and apart for programs.
enum class Audience { kAll, kPeople, kPrograms };

struct Column {
  std::string key;           // for programs: the CSV header and the JSON member
  std::string title;         // for people: the text table's and the report's heading
  int decimals = 0;          // of a number for people
  int machine_decimals = 0;  // of a number in CSV and JSON
  Audience audience = Audience::kAll;
};

struct FleetTable {
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;  // each has a cell per column
};

// A cell as people read it: the text table's and the report's form.
std::string CellText(const Column& column, const Cell& cell);

// Whether people, or programs, see the column.
bool ForPeople(const Column& column);
bool ForPrograms(const Column& column);

// The table as aligned text: a heading row, then a row per row; text to the
// left, numbers to the right. False when the stream reports a write error.
bool WriteTableText(const FleetTable& table, FILE* out);

// The table as CSV: a header row of the keys, a row per row, lines ending in
// CRLF. False when the stream reports a write error.
bool WriteTableCsv(const FleetTable& table, FILE* out);

// The rows as a JSON array of objects keyed by the columns' keys.
Json::Value TableJson(const FleetTable& table);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_FLEET_TABLE_H_
