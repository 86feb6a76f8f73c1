/*
 * Feeds a day's main stream to a DayAnalysis without collecting its status records.
 * AnalyzeMainStream first checks the stream and takes its camera events, then reads the alarms
 * through a cursor of their own, and last streams the status records into the analysis and
 * finishes it. The first step that fails ends the run with *error set.
 */
#include "main_stream_analysis.h"

#include <bbkconv/bbk.h>

#include <cstring>
#include <memory>

#include "main_stream_cursor.h"
#include "status_conversion.h"
#include "time_options.h"
#include "window_filter.h"

namespace bbkconv {
namespace tools {
namespace {

struct CursorCloser {
  void operator()(bbk_cursor_t* cursor) const { bbk_cursor_close(cursor); }
};

// Appends the main stream's alarms in window (those the read exports keep
// for the same range) to *alarms; none when it has none.
bool ReadAlarms(const DayFile& file, const TimeWindow& window, std::vector<AlarmRecord>* alarms) {
  bbk_read_options_t read = BBK_READ_OPTIONS_INIT;
  bbk_time_range_t range{};
  FilterToWindow(window, &range, &read);
  bbk_cursor_t* raw = nullptr;
  bbk_error_t e;
  const int opened = bbk_cursor_open(file.handle(), BBK_RECORDS_ALARM, nullptr, &read, &raw, &e);
  // A file without the stream simply has no alarms, so this is success with *alarms untouched.
  if (opened == BBK_ENOTFOUND) return true;
  if (opened != BBK_OK) return false;
  const std::unique_ptr<bbk_cursor_t, CursorCloser> cursor(raw);
  bbk_alarm_t alarm;
  int code = BBK_OK;
  while ((code = bbk_cursor_next_alarm(cursor.get(), &alarm, &e)) == BBK_OK) {
    alarms->push_back(AlarmRecordOf(alarm));
  }
  // The loop stops on any code but BBK_OK, and only BBK_DONE means the end was reached. After an
  // error, the alarms read so far stay in *alarms.
  return code == BBK_DONE;
}

}  // namespace

bool AnalyzeMainStream(const std::string& shown, const DayFile& file, const TimeWindow& window,
                       const GlobalOptions& options, int32_t clock_utc_offset_s, Analysis* out,
                       DayRecords* marks, std::string* error) {
  // Must come first: VisitMainStatus requires that this check succeeded.
  if (!CheckMainStream(shown, file, window, &marks->events, error)) return false;
  if (!ReadAlarms(file, window, &marks->alarms)) {
    *error = WithLibraryReason(shown + ": the status stream cannot be read");
    return false;
  }
  DayAnalysis analysis(file.header(), clock_utc_offset_s);
  // The analysis has all the alarms before it gets its first sample.
  for (const AlarmRecord& a : marks->alarms) analysis.AddAlarm(a);
  // The && keeps Finish from running on a partly read day and from replacing the error the visit
  // set.
  return VisitMainStatus(
             shown, file, window, options, [&](const StatusRecord& r) { analysis.AddSample(r); },
             error) &&
         analysis.Finish(out, error);
}

}  // namespace tools
}  // namespace bbkconv
