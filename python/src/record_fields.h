// The columns of each table the package hands out or takes in: one field of
// a C API struct per column, named as the DataFrames name it. Reading and
// writing share these tables, so a DataFrame read writes back unchanged.
#ifndef BBKCONV_PYTHON_SRC_RECORD_FIELDS_H_
#define BBKCONV_PYTHON_SRC_RECORD_FIELDS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace bbkconv_python {

enum class FieldKind {
  kFloat,       // IEEE double, 8 bytes
  kSigned,      // two's complement integer of size bytes
  kUnsigned,    // unsigned integer of size bytes
  kBool,        // an integer of size bytes, 0 or not
  kTime,        // bbk_time_t, as datetime64[ns] of the recorder clock
  kKeyTime,     // int64_t time key in seconds, as datetime64[ns]
  kText,        // char[size], NUL-terminated UTF-8
  kLocaleText,  // char[size], NUL-terminated in the locale's character set
  kCString      // const char*, NUL-terminated UTF-8 owned elsewhere; read only
};

struct Field {
  std::string name;
  FieldKind kind;
  size_t offset;  // in the record
  size_t size;    // bytes in the record
};

// The tables of the record families, indexed by bbk_record_family_t; an
// empty table for a number that names no family.
std::vector<Field> RecordFields(int family);

// The tables of the analysis results.
std::vector<Field> TripFields();
std::vector<Field> StopFields();
std::vector<Field> DayFields();
std::vector<Field> AlarmTallyFields();
std::vector<Field> AlarmEpisodeFields();
std::vector<Field> PointFields();

}  // namespace bbkconv_python

#endif  // BBKCONV_PYTHON_SRC_RECORD_FIELDS_H_
