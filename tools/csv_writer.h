// CSV output: a header row of the column names, then one row per record,
// every column, quoted as RFC 4180 says, lines ending in CRLF.
#ifndef BBKCONV_TOOLS_CSV_WRITER_H_
#define BBKCONV_TOOLS_CSV_WRITER_H_

#include <cstdio>
#include <vector>

#include "bbkconv/status_record.h"
#include "csv_value.h"

namespace bbkconv {
namespace tools {

// Writes the header row of table and one row for each of the count records
// of record_size bytes at records, as it goes. Returns false when the
// stream reports a write error.
bool WriteCsvRows(const std::vector<CsvColumn>& table, const void* records, size_t count,
                  size_t record_size, FILE* out);

// The same, a row at a time: the header row of table, then the row of the
// record at record (laid out as table says).
void WriteCsvHeader(const std::vector<CsvColumn>& table, FILE* out);
void WriteCsvRow(const std::vector<CsvColumn>& table, const void* record, FILE* out);

template <typename Record>
bool WriteCsvRecords(const std::vector<CsvColumn>& table, const std::vector<Record>& records,
                     FILE* out) {
  return WriteCsvRows(table, records.data(), records.size(), sizeof(Record), out);
}

// The status CSV of export --format csv (the table of CsvColumns()).
bool WriteCsv(const std::vector<StatusRecord>& records, FILE* out);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_CSV_WRITER_H_
