// A status record as the C interface's cursors hand it out, back in the
// legacy layout that the tool's writers and figures take.
#ifndef BBKCONV_TOOLS_STATUS_CONVERSION_H_
#define BBKCONV_TOOLS_STATUS_CONVERSION_H_

#include "bbkconv/bbk.h"
#include "bbkconv/status_record.h"

namespace bbkconv {
namespace tools {

// The record the legacy read exports return for the same stored sample:
// every field a cursor carries, and zero for the units, which the read
// exports leave zero too.
StatusRecord StatusRecordOf(const bbk_status_t& r);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_STATUS_CONVERSION_H_
