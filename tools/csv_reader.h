// Reading the status CSV back into records: RFC 4180 fields (quoted fields
// may hold commas, doubled quotes and line breaks), CRLF or LF line ends, a
// header row naming the columns.
#ifndef BBKCONV_TOOLS_CSV_READER_H_
#define BBKCONV_TOOLS_CSV_READER_H_

#include <cstdio>
#include <string>
#include <vector>

#include "bbkconv/status_record.h"

namespace bbkconv {
namespace tools {

// Appends one record per data row of in. The header row must name known
// columns, each at most once, in any order; a column left out reads as 0
// (empty for a text). False, with *error set to "line N: ...", for an
// unknown or repeated column, a row with another number of fields, a value
// that is not one of its column, or an unterminated quote.
bool ReadCsv(FILE* in, std::vector<StatusRecord>* records, std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_CSV_READER_H_
