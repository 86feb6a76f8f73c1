// One CSV field as one field of a record: the typed column, its text form
// and the strict reading of that text back, with the range the field's
// type (and, for a position, the globe) allows.
#ifndef BBKCONV_TOOLS_CSV_VALUE_H_
#define BBKCONV_TOOLS_CSV_VALUE_H_

#include <cstddef>
#include <string>

namespace bbkconv {
namespace tools {

enum class CsvType {
  kSystemTime,  // SYSTEMTIME, shown without milliseconds
  kTime,        // bbk_time_t, milliseconds shown when not 0
  kU8,
  kI8,
  kU16,
  kU32,
  kI32,
  kI64,
  kFloat,
  kDouble,
  kText  // a NUL-terminated slot of size bytes
};

// What a column means beyond its type: the position rule of the reader and
// the ranges of latitude and longitude hang on it.
enum class CsvRole { kPlain, kPositionValid, kLatitude, kLongitude };

struct CsvColumn {
  std::string name;
  CsvType type;
  size_t offset;  // of the field in the record
  size_t size;    // of the field; a text slot's NUL included
  CsvRole role = CsvRole::kPlain;
};

// The field of record as CSV text (not yet quoted). Times are
// "YYYY-MM-DD HH:MM:SS" (".mmm" added for kTime milliseconds); reals are
// written with the digits that read back to the same value.
// REQUIRES: record points at a record the column describes.
std::string FormatCsvValue(const CsvColumn& column, const void* record);

// Reads text into the field of record. False, with the field as it was and
// *expected set to what the column takes ("a whole number from 0 to 255"),
// when text is not such a value.
bool ParseCsvValue(const CsvColumn& column, const std::string& text, void* record,
                   std::string* expected);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_CSV_VALUE_H_
