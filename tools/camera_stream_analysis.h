// The track exports' reading of a camera's stream through the cursors: each
// sample goes to the analysis as it is read, so that the camera's samples
// are never held; only its events and alarms (few by nature), which the
// marks show, are kept.
#ifndef BBKCONV_TOOLS_CAMERA_STREAM_ANALYSIS_H_
#define BBKCONV_TOOLS_CAMERA_STREAM_ANALYSIS_H_

#include <cstdint>
#include <string>

#include "day_analysis.h"
#include "day_file.h"
#include "day_reader.h"
#include "diagnostics.h"
#include "time_options.h"

namespace bbkconv {
namespace tools {

// Analyses the samples and alarms in window of the stream of camera bwc_id
// (as AnalyzeDay over what ReadCameraStream reads with that window) into
// *out, and sets marks->alarms and marks->events. False, with *error set to
// a line that names the file as shown, when the stream is damaged or the
// analysis fails.
// REQUIRES: CursorsReadCameraStream(file, bwc_id, options).
bool AnalyzeCameraStream(const std::string& shown, const DayFile& file, const std::string& bwc_id,
                         const TimeWindow& window, const GlobalOptions& options,
                         int32_t clock_utc_offset_s, Analysis* out, DayRecords* marks,
                         std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_CAMERA_STREAM_ANALYSIS_H_
