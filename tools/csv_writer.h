// The status CSV: a header row of the column names, then one row per status
// record, every field, quoted as RFC 4180 says, lines ending in CRLF.
#ifndef BBKCONV_TOOLS_CSV_WRITER_H_
#define BBKCONV_TOOLS_CSV_WRITER_H_

#include <cstdio>
#include <vector>

#include "bbkconv/status_record.h"

namespace bbkconv {
namespace tools {

// Writes the header row and one row per record, as it goes. Returns false
// when the stream reports a write error.
bool WriteCsv(const std::vector<StatusRecord>& records, FILE* out);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_CSV_WRITER_H_
