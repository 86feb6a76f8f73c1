// The columns of the status CSV: one per field of StatusRecord (reserved
// ranges left out), in layout order, with the time first. The writer and the
// reader share this table, so a file the export writes reads back whole.
#ifndef BBKCONV_TOOLS_CSV_COLUMNS_H_
#define BBKCONV_TOOLS_CSV_COLUMNS_H_

#include <vector>

#include "csv_value.h"

namespace bbkconv {
namespace tools {

// Every column, in file order.
const std::vector<CsvColumn>& CsvColumns();

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_CSV_COLUMNS_H_
