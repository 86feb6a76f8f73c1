/*
 * Feeds a camera's samples to a DayAnalysis one by one while the stream is visited, then adds the
 * alarms gathered in marks and finishes the analysis.
 */
#include "camera_stream_analysis.h"

#include "camera_stream_cursor.h"

namespace bbkconv {
namespace tools {

bool AnalyzeCameraStream(const std::string& shown, const DayFile& file, const std::string& bwc_id,
                         const TimeWindow& window, const GlobalOptions& options,
                         int32_t clock_utc_offset_s, Analysis* out, DayRecords* marks,
                         std::string* error) {
  if (!CheckCameraStream(shown, file, bwc_id, error)) return false;
  DayAnalysis analysis(file.header(), clock_utc_offset_s);
  // Samples go straight into analysis, while marks collects the alarms that the loop below needs,
  // so a failed visit returns before Finish and leaves *out untouched.
  if (!VisitCameraStream(
          shown, file, bwc_id, window, options,
          [&](const StatusRecord& r) { analysis.AddSample(r); }, marks, error)) {
    return false;
  }
  // The alarms come after the samples, as AnalyzeDay adds them.
  for (const AlarmRecord& a : marks->alarms) analysis.AddAlarm(a);
  return analysis.Finish(out, error);
}

}  // namespace tools
}  // namespace bbkconv
