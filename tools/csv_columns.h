// The columns of the status CSV: one per field of StatusRecord (reserved
// ranges left out), in layout order, with the time first. The writer and the
// reader share this table, so a file the export writes reads back whole.
#ifndef BBKCONV_TOOLS_CSV_COLUMNS_H_
#define BBKCONV_TOOLS_CSV_COLUMNS_H_

#include <string>
#include <vector>

#include "bbkconv/status_record.h"

namespace bbkconv {
namespace tools {

enum class CsvType { kTime, kU8, kU16, kU32, kFloat, kDouble, kText };

struct CsvColumn {
  std::string name;
  CsvType type;
  size_t offset;  // of the field in StatusRecord
  size_t size;    // of a text slot, the NUL included
};

// Every column, in file order.
const std::vector<CsvColumn>& CsvColumns();

// The field's value as CSV text (not yet quoted). Times are
// "YYYY-MM-DD HH:MM:SS"; floats and doubles are written with the digits
// that read back to the same value.
std::string FormatCsvValue(const CsvColumn& column, const StatusRecord& record);

// Parses text into the field. False, leaving the field as it was, when the
// text is not a value of the column's type or does not fit it.
bool ParseCsvValue(const CsvColumn& column, const std::string& text, StatusRecord* record);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_CSV_COLUMNS_H_
