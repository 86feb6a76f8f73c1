/*
 * Builds typed cells and renders tables of them as aligned text, CSV or JSON. A cell keeps its raw
 * value until output, where its kind selects the field to read and its column supplies the
 * decimals and the audience. Two conversions do this work: CellText for people, and MachineText
 * for CSV and for the text and time values of JSON. Cells belong to columns by position alone, so
 * the writers index each row with the column's number and rely on it being long enough.
 */
#include "fleet_table.h"

#include <algorithm>

#include "fleet_time.h"
#include "utf8_text.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kNoValue[] = "-";
constexpr char kColumnGap[] = "  ";

// Rounds rather than cuts: 12.3456 with 2 decimals gives "12.35".
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.*f", decimals, value);
  return text;
}

// Named counts as "NAME COUNT" joined by sep.
std::string JoinCounts(const std::vector<NamedCount>& counts, const char* between,
                       const char* sep) {
  // between stands inside a pair and sep between pairs: A with 2 and B with 1 become "A 2, B 1"
  // for people and "A=2;B=1" in CSV. Each pair holds at least a digit, so text is empty only
  // before the first one.
  std::string text;
  for (const NamedCount& c : counts) {
    if (!text.empty()) text += sep;
    text += c.name + between + std::to_string(c.count);
  }
  return text;
}

// Times are stored as integers too but stay on the left, since their text form is a date.
bool IsRightAligned(const Cell& cell) {
  return cell.kind == CellKind::kInteger || cell.kind == CellKind::kNumber ||
         cell.kind == CellKind::kDuration;
}

// A cell as CSV and JSON text take it, before quoting.
std::string MachineText(const Column& column, const Cell& cell) {
  switch (cell.kind) {
    case CellKind::kNone: return "";
    case CellKind::kText: return ReplaceInvalidUtf8(cell.text);
    case CellKind::kInteger:
    case CellKind::kDuration: return std::to_string(cell.integer);
    case CellKind::kNumber: return Fixed(cell.number, column.machine_decimals);
    case CellKind::kTime: return FormatTimeKey(cell.integer);
    case CellKind::kCounts: return ReplaceInvalidUtf8(JoinCounts(cell.counts, "=", ";"));
  }
  // Reached only by a kind outside the enumeration.
  return "";
}

// RFC 4180: a field with a comma, a quote or a line break is quoted, its
// quotes doubled.
std::string CsvField(const std::string& text) {
  // Most fields pass unchanged; a"b comes out as "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void PutPadded(const std::string& text, size_t width, bool right, bool last, std::string* line) {
  // Widths count code points, not bytes, so a "°" in a heading takes one place although UTF-8
  // stores it in two bytes. The min keeps the unsigned subtraction from wrapping when the text is
  // wider than width.
  const size_t pad = width - std::min(width, CodePointCount(text));
  if (right) line->append(pad, ' ');
  *line += text;
  // The last column gets no padding on its right, so lines do not end in spaces.
  if (!right && !last) line->append(pad, ' ');
}

}  // namespace

Cell TextCell(std::string text) {
  Cell c;
  c.kind = CellKind::kText;
  c.text = std::move(text);
  return c;
}
Cell IntegerCell(int64_t value) {
  Cell c;
  c.kind = CellKind::kInteger;
  c.integer = value;
  return c;
}
Cell NumberCell(double value) {
  Cell c;
  c.kind = CellKind::kNumber;
  c.number = value;
  return c;
}
Cell DurationCell(int64_t seconds) {
  // Durations and times share the integer field; kind alone tells seconds from a time key, so it
  // has to be set after the call.
  Cell c = IntegerCell(seconds);
  c.kind = CellKind::kDuration;
  return c;
}
Cell TimeCell(int64_t key_s) {
  Cell c = IntegerCell(key_s);
  c.kind = CellKind::kTime;
  return c;
}
Cell CountsCell(std::vector<NamedCount> counts) {
  Cell c;
  c.kind = CellKind::kCounts;
  c.counts = std::move(counts);
  return c;
}

// A kAll column passes this test and the next one; the other two audiences pass exactly one.
bool ForPeople(const Column& column) { return column.audience != Audience::kPrograms; }
bool ForPrograms(const Column& column) { return column.audience != Audience::kPeople; }

std::string CellText(const Column& column, const Cell& cell) {
  switch (cell.kind) {
    case CellKind::kNone: return kNoValue;
    case CellKind::kText: return PrintableText(cell.text);
    case CellKind::kInteger: return std::to_string(cell.integer);
    case CellKind::kNumber: return Fixed(cell.number, column.decimals);
    case CellKind::kDuration: return FormatDuration(cell.integer);
    case CellKind::kTime: return FormatTimeKey(cell.integer);
    case CellKind::kCounts:
      return cell.counts.empty() ? kNoValue : PrintableText(JoinCounts(cell.counts, " ", ", "));
  }
  return kNoValue;
}

bool WriteTableText(const FleetTable& table, FILE* out) {
  // Holds the table's own column numbers. Below, widths, right and the texts of a line are indexed
  // by position in this list instead: if columns 0 and 3 are shown, column 3 is at position 1.
  std::vector<size_t> shown;
  for (size_t c = 0; c < table.columns.size(); ++c) {
    if (ForPeople(table.columns[c])) shown.push_back(c);
  }
  // Filled column by column and printed line by line afterwards, because a width is known only
  // once every row has been seen. Without rows, just the heading is printed.
  std::vector<std::vector<std::string>> lines(1 + table.rows.size());
  std::vector<size_t> widths;
  std::vector<bool> right;
  for (size_t c : shown) {
    const Column& column = table.columns[c];
    lines[0].push_back(column.title);
    size_t width = CodePointCount(column.title);
    // One numeric cell moves the whole column to the right, its heading and any "-" included. A
    // column with no numeric cell stays on the left.
    bool numeric = false;
    for (size_t r = 0; r < table.rows.size(); ++r) {
      lines[r + 1].push_back(CellText(column, table.rows[r][c]));
      width = std::max(width, CodePointCount(lines[r + 1].back()));
      numeric = numeric || IsRightAligned(table.rows[r][c]);
    }
    widths.push_back(width);
    right.push_back(numeric);
  }
  for (const std::vector<std::string>& texts : lines) {
    std::string line;
    for (size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) line += kColumnGap;
      PutPadded(texts[i], widths[i], right[i], i + 1 == texts.size(), &line);
    }
    std::fprintf(out, "%s\n", line.c_str());
  }
  return std::ferror(out) == 0;
}

bool WriteTableCsv(const FleetTable& table, FILE* out) {
  std::string line;
  for (const Column& column : table.columns) {
    if (!ForPrograms(column)) continue;
    line += (line.empty() ? "" : ",") + CsvField(column.key);
  }
  std::fprintf(out, "%s\r\n", line.c_str());
  for (const std::vector<Cell>& row : table.rows) {
    line.clear();
    // An empty line cannot tell whether a comma is due, as it does in the header: a first cell
    // without a value also leaves line empty, and its comma would be lost.
    bool first = true;
    for (size_t c = 0; c < table.columns.size(); ++c) {
      if (!ForPrograms(table.columns[c])) continue;
      line += (first ? "" : ",") + CsvField(MachineText(table.columns[c], row[c]));
      first = false;
    }
    std::fprintf(out, "%s\r\n", line.c_str());
  }
  return std::ferror(out) == 0;
}

Json::Value TableJson(const FleetTable& table) {
  Json::Value rows(Json::arrayValue);
  for (const std::vector<Cell>& row : table.rows) {
    Json::Value object(Json::objectValue);
    for (size_t c = 0; c < table.columns.size(); ++c) {
      const Column& column = table.columns[c];
      if (!ForPrograms(column)) continue;
      const Cell& cell = row[c];
      // Creates the member even when the cell has no value, so each object carries the same keys.
      Json::Value& v = object[column.key];
      switch (cell.kind) {
        case CellKind::kNone: v = Json::Value(); break;
        case CellKind::kInteger:
        case CellKind::kDuration: v = Json::Int64(cell.integer); break;
        // Goes through text to round to the column's decimals yet still store a number: 12.34567
        // with 3 decimals becomes 12.346.
        case CellKind::kNumber: v = std::stod(Fixed(cell.number, column.machine_decimals)); break;
        case CellKind::kText:
        case CellKind::kTime: v = MachineText(column, cell); break;
        case CellKind::kCounts:
          v = Json::Value(Json::objectValue);
          for (const NamedCount& n : cell.counts) {
            // Different names can become equal once invalid bytes are replaced, so counts are
            // added instead of overwritten: 2 and 3 under one name give 5. A new member is null,
            // which reads as 0.
            Json::Value& count = v[ReplaceInvalidUtf8(n.name)];
            count = Json::Int64(count.asInt64() + n.count);
          }
          break;
      }
    }
    rows.append(object);
  }
  return rows;
}

}  // namespace tools
}  // namespace bbkconv
