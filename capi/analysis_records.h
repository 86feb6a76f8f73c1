// The records an analysis of a file takes: its status samples and the
// alarms of its status stream, as the cursors hand them out.
#ifndef BBKCONV_CAPI_ANALYSIS_RECORDS_H_
#define BBKCONV_CAPI_ANALYSIS_RECORDS_H_

#include "bbkconv/bbk.h"
#include "capi/analysis_input.h"
#include "capi/error.h"
#include "container/black_box_file.h"

namespace bbkconv {

// Adds every status record and alarm of file to *input, a record at a
// time; a sample's empty input names are the header's.
// Fails as bbk_cursor_open and its next functions do (BBK_ENOTFOUND without
// a status stream).
CStatus ReadAnalysisRecords(const BlackBoxFile& file, AnalysisInput* input);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_ANALYSIS_RECORDS_H_
