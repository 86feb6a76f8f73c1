// Records to numpy columns and back, by a field table: the arrays are filled
// in C++ with the GIL released, one loop per column, never one Python call
// per record (texts excepted, which are Python strings).
#ifndef BBKCONV_PYTHON_SRC_COLUMNS_H_
#define BBKCONV_PYTHON_SRC_COLUMNS_H_

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "record_fields.h"

namespace bbkconv_python {

// A dict of column name to numpy array (a list of str for the texts) of the
// count records at records, stride bytes apart. REQUIRES: the GIL is held;
// the records stay unchanged during the call.
pybind11::dict RecordsToColumns(const std::vector<Field>& fields, const uint8_t* records,
                                size_t count, size_t stride);

// The number of rows of columns: the length of the columns that fields name;
// 0 when none is there. Throws ValueError when two lengths differ.
size_t ColumnRows(const std::vector<Field>& fields, const pybind11::dict& columns);

// Fills the count zeroed records at records, stride bytes apart, from the
// columns that fields name; a field without a column stays zero. Numbers are
// converted as numpy casts them; times are datetime64 (NaT: a zero time).
// Throws ValueError for a column that cannot be converted. REQUIRES: the GIL
// is held; count is ColumnRows(fields, columns).
void ColumnsToRecords(const std::vector<Field>& fields, const pybind11::dict& columns,
                      uint8_t* records, size_t count, size_t stride);

// The numpy dtype of a field's column ("f8", "i4", "?", "datetime64[ns]",
// "O").
std::string ColumnDtype(const Field& field);

}  // namespace bbkconv_python

#endif  // BBKCONV_PYTHON_SRC_COLUMNS_H_
