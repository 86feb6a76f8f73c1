// Reading the stream of one body-worn camera through the C interface's
// cursors, a record at a time, for the exports that pass its samples on: the
// tool then holds the stream the cursor decoded, never the camera's samples.
#ifndef BBKCONV_TOOLS_CAMERA_STREAM_CURSOR_H_
#define BBKCONV_TOOLS_CAMERA_STREAM_CURSOR_H_

#include <functional>
#include <string>

#include "bbkconv/status_record.h"
#include "day_file.h"
#include "day_reader.h"
#include "diagnostics.h"
#include "time_options.h"

namespace bbkconv {
namespace tools {

// True when the cursors read the stream of camera bwc_id: --verbose is off
// and the first stream the directory names for the camera is a camera
// stream, the one the cursors and the camera read both take. Everything
// else (no such stream, --verbose) is left to ReadCameraStream.
bool CursorsReadCameraStream(const DayFile& file, const std::string& bwc_id,
                             const GlobalOptions& options);

// The first half of what ReadCameraStream does, with its errors: checks that
// the camera's stream is a well-formed document.
// REQUIRES: CursorsReadCameraStream(file, bwc_id, ...).
bool CheckCameraStream(const std::string& shown, const DayFile& file, const std::string& bwc_id,
                       std::string* error);

// The second half: hands each camera sample in window to visit as it is
// read, as ReadCameraStream holds it (a StatusRecord of the compact
// fields); with marks, also appends the stream's events and alarms in
// window (few by nature) to marks->events and marks->alarms. False, with
// *error set as ReadCameraStream sets it, when the stream cannot be read.
// REQUIRES: CheckCameraStream(shown, file, bwc_id, ...) succeeded.
bool VisitCameraStream(const std::string& shown, const DayFile& file, const std::string& bwc_id,
                       const TimeWindow& window, const GlobalOptions& options,
                       const std::function<void(const StatusRecord&)>& visit, DayRecords* marks,
                       std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_CAMERA_STREAM_CURSOR_H_
