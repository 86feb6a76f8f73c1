#include "csv_reader.h"

#include <cstring>

#include "csv_columns.h"

namespace bbkconv {
namespace tools {
namespace {

enum class RowResult { kRow, kEnd, kBadQuote };

// Reads one record of fields. *line counts the line breaks consumed.
RowResult ReadRow(FILE* in, std::vector<std::string>* fields, size_t* line) {
  fields->clear();
  std::string field;
  bool quoted = false;
  bool any = false;
  int c = 0;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (quoted) {
      if (c == '"') {
        const int next = std::fgetc(in);
        if (next == '"') {
          field.push_back('"');
          continue;
        }
        quoted = false;
        if (next == EOF) break;
        c = next;
      } else {
        if (c == '\n') ++*line;
        field.push_back(static_cast<char>(c));
        continue;
      }
    }
    if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == ',') {
      fields->push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      ++*line;
      if (!field.empty() && field.back() == '\r') field.pop_back();
      fields->push_back(std::move(field));
      return RowResult::kRow;
    } else {
      field.push_back(static_cast<char>(c));
    }
  }
  if (quoted) return RowResult::kBadQuote;
  if (!any) return RowResult::kEnd;
  if (!field.empty() && field.back() == '\r') field.pop_back();
  fields->push_back(std::move(field));
  return RowResult::kRow;
}

bool IsBlankRow(const std::vector<std::string>& fields) {
  return fields.size() == 1 && fields[0].empty();
}

std::string LineText(size_t line) { return "line " + std::to_string(line); }

}  // namespace

bool ReadCsv(FILE* in, std::vector<StatusRecord>* records, std::string* error) {
  const std::vector<CsvColumn>& known = CsvColumns();
  std::vector<std::string> fields;
  size_t line = 1;
  size_t row_line = line;
  RowResult result = ReadRow(in, &fields, &line);
  if (result != RowResult::kRow) {
    *error = result == RowResult::kEnd ? "the CSV has no header row" : "line 1: unterminated quote";
    return false;
  }
  std::vector<const CsvColumn*> columns;
  for (const std::string& name : fields) {
    const CsvColumn* column = nullptr;
    for (const CsvColumn& k : known) {
      if (k.name == name) column = &k;
    }
    if (column == nullptr) {
      *error = "line 1: unknown column '" + name + "'";
      return false;
    }
    for (const CsvColumn* seen : columns) {
      if (seen == column) {
        *error = "line 1: column '" + name + "' appears twice";
        return false;
      }
    }
    columns.push_back(column);
  }
  for (;;) {
    row_line = line;
    result = ReadRow(in, &fields, &line);
    if (result == RowResult::kEnd) break;
    if (result == RowResult::kBadQuote) {
      *error = LineText(row_line) + ": unterminated quote";
      return false;
    }
    if (IsBlankRow(fields)) continue;
    if (fields.size() != columns.size()) {
      *error = LineText(row_line) + ": " + std::to_string(fields.size()) +
               " fields, the header has " + std::to_string(columns.size());
      return false;
    }
    StatusRecord record;
    std::memset(&record, 0, sizeof(record));
    for (size_t i = 0; i < columns.size(); ++i) {
      if (!ParseCsvValue(*columns[i], fields[i], &record)) {
        *error = LineText(row_line) + ": '" + fields[i] + "' is not a value of " + columns[i]->name;
        return false;
      }
    }
    records->push_back(record);
  }
  if (std::ferror(in) != 0) {
    *error = "cannot read the CSV";
    return false;
  }
  return true;
}

}  // namespace tools
}  // namespace bbkconv
