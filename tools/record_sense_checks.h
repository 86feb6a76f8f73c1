// The record checks of validate: values a well-formed file may hold but a
// recorder should not write. They are warnings, numbered apart from the
// library's problem codes.
#ifndef BBKCONV_TOOLS_RECORD_SENSE_CHECKS_H_
#define BBKCONV_TOOLS_RECORD_SENSE_CHECKS_H_

#include <cstddef>
#include <string>

#include "validate_findings.h"

namespace bbkconv {
namespace tools {

// The numbers are part of validate's JSON output; keep them.
enum RecordWarning : int32_t {
  kWarningTimeOutOfOrder = 901,   // earlier than the record before it
  kWarningTimeDuplicate = 902,    // the same time as the record before it
  kWarningTimeOutsideDay = 903,   // not on the header's date
  kWarningCoordinateRange = 904,  // a fix outside latitude ±90 or longitude ±180
  kWarningZeroFix = 905,          // a valid fix at latitude 0, longitude 0
  kWarningSpeed = 906,            // a fix faster than kMaxPlausibleSpeedKmh
};

// Faster than any road vehicle a recorder rides in.
constexpr double kMaxPlausibleSpeedKmh = 300.0;

// Reads the status records and every camera's samples of the file at path
// through the library's cursors (which read no version 1.0.0 stream) and
// appends a warning for each record check that fails, record being the
// record's place in the order the cursor hands records out, from 0. Appends
// at most limit warnings, then sets out->truncated. A file or stream the
// cursors cannot read adds nothing here (the library's validation names
// why). False, with *error set, only when memory runs out.
bool AddRecordWarnings(const std::string& path, size_t limit, FileFindings* out,
                       std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_RECORD_SENSE_CHECKS_H_
