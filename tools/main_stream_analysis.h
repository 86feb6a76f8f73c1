// The track exports' reading of a main stream through the cursors: each
// status record goes to the analysis as it is read, so that the day's
// records are never held; only the alarms and camera events (few by
// nature), which the marks show, are kept.
#ifndef BBKCONV_TOOLS_MAIN_STREAM_ANALYSIS_H_
#define BBKCONV_TOOLS_MAIN_STREAM_ANALYSIS_H_

#include <cstdint>
#include <string>

#include "day_analysis.h"
#include "day_file.h"
#include "day_reader.h"
#include "diagnostics.h"
#include "time_options.h"

namespace bbkconv {
namespace tools {

// Analyses the status records and alarms in window of the main stream of
// file (as AnalyzeDay over what ReadMainStream reads with that window) into
// *out, and sets marks->alarms and marks->events. False, with *error set to
// a line that names the file as shown, when the stream is damaged or the
// analysis fails.
// REQUIRES: CursorsReadMainStream(file, options).
bool AnalyzeMainStream(const std::string& shown, const DayFile& file, const TimeWindow& window,
                       const GlobalOptions& options, int32_t clock_utc_offset_s, Analysis* out,
                       DayRecords* marks, std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_MAIN_STREAM_ANALYSIS_H_
