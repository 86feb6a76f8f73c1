/*
 * Writes records as CSV lines to a C stream. WriteCsvRows puts out the header, then steps through
 * a raw array by record_size and formats each record column by column with FormatCsvValue and
 * CsvField. Single writes are not checked; the stream's error flag stays set once raised, so it is
 * asked once after the last row.
 */
#include "csv_writer.h"

#include <string>

#include "csv_columns.h"
#include "text_escape.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kLineEnd[] = "\r\n";

}  // namespace

void WriteCsvHeader(const std::vector<CsvColumn>& table, FILE* out) {
  std::string line;
  for (size_t i = 0; i < table.size(); ++i) {
    if (i > 0) line.push_back(',');
    // Names go out without CsvField, so a table must not use names that need quoting.
    line += table[i].name;
  }
  line += kLineEnd;
  std::fputs(line.c_str(), out);
}

void WriteCsvRow(const std::vector<CsvColumn>& table, const void* record, FILE* out) {
  std::string line;
  for (size_t i = 0; i < table.size(); ++i) {
    if (i > 0) line.push_back(',');
    line += CsvField(FormatCsvValue(table[i], static_cast<const char*>(record)));
  }
  line += kLineEnd;
  std::fwrite(line.data(), 1, line.size(), out);
}

bool WriteCsvRows(const std::vector<CsvColumn>& table, const void* records, size_t count,
                  size_t record_size, FILE* out) {
  WriteCsvHeader(table, out);
  const char* bytes = static_cast<const char*>(records);
  for (size_t r = 0; r < count; ++r) WriteCsvRow(table, bytes + r * record_size, out);
  return std::ferror(out) == 0;
}

bool WriteCsv(const std::vector<StatusRecord>& records, FILE* out) {
  return WriteCsvRecords(CsvColumns(), records, out);
}

}  // namespace tools
}  // namespace bbkconv
