/*
 * Hands one camera's records from a day file to a callback one at a time instead of gathering the
 * samples in a list. The caller first asks whether cursors suit the stream, then has the stream
 * loaded once as a check, then runs the visit. The check finds its stream by index through
 * NamedStream, while the visit passes the camera id to the library, which opens the cursor itself.
 * Each record is then sorted by family: status samples go to the callback, events and alarms to
 * the caller's lists.
 */
#include "camera_stream_cursor.h"

#include <memory>

#include "cursor_records.h"
#include "progress_bar.h"
#include "status_conversion.h"
#include "stream_document.h"
#include "window_filter.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr int32_t kNoStream = -1;

// The int32_t behind user is the bar's own value, and the cast drops the fraction: 0.756 shows as
// 75.
void ShowProgress(double fraction, void* user) {
  *static_cast<int32_t*>(user) = static_cast<int32_t>(fraction * 100);
}

// The stream ReadCameraStream takes: the first one named for the camera,
// whatever its kind.
int32_t NamedStream(const DayFile& file, const std::string& bwc_id) {
  for (int32_t i = 0; i < file.stream_count(); ++i) {
    if (file.camera_id(i) == bwc_id) return i;
  }
  return kNoStream;
}

// A record of any other family is dropped without a word.
void Keep(const bbk_record_t& record, DayRecords* marks) {
  if (record.family == BBK_RECORDS_CAMERA_EVENT) {
    marks->events.push_back(BwcEventRecordOf(record.as.camera_event));
  } else if (record.family == BBK_RECORDS_CAMERA_ALARM) {
    marks->alarms.push_back(AlarmRecordOf(record.as.alarm));
  }
}

}  // namespace

bool CursorsReadCameraStream(const DayFile& file, const std::string& bwc_id,
                             const GlobalOptions& options) {
  if (options.verbose) return false;
  const int32_t index = NamedStream(file, bwc_id);
  // The index is tested first, so file.stream is not called with -1.
  return index != kNoStream && file.stream(index).kind == kStreamKindBwc;
}

bool CheckCameraStream(const std::string& shown, const DayFile& file, const std::string& bwc_id,
                       std::string* error) {
  const int32_t index = NamedStream(file, bwc_id);
  // Released on return, before a cursor decodes the stream again, so that
  // it is never held twice.
  StreamDocument stream;
  int64_t offset = 0;
  // Load's own text ends up last, as in "day: stream 3 offset 128: reason".
  if (!stream.Load(file, index, error, &offset)) {
    *error = shown + ": stream " + std::to_string(index) + " offset " + std::to_string(offset) +
             ": " + *error;
    return false;
  }
  TakeLibraryMessages();
  return true;
}

bool VisitCameraStream(const std::string& shown, const DayFile& file, const std::string& bwc_id,
                       const TimeWindow& window, const GlobalOptions& options,
                       const std::function<void(const StatusRecord&)>& visit, DayRecords* marks,
                       std::string* error) {
  const std::string unreadable = shown + ": the stream of camera '" + bwc_id + "' cannot be read";
  ProgressBar bar(options, "reading");
  bbk_read_options_t read = BBK_READ_OPTIONS_INIT;
  bbk_time_range_t range{};
  FilterToWindow(window, &range, &read);
  read.progress = &ShowProgress;
  read.progress_user = bar.value();
  unsigned families = BBK_FAMILY_BIT(BBK_RECORDS_CAMERA_STATUS);
  // Without marks only status records are asked for, so the branch below that passes marks to Keep
  // is not meant to run with null.
  if (marks != nullptr) families = BBK_CAMERA_STREAM_FAMILIES;
  bbk_cursor_t* raw = nullptr;
  bbk_error_t e;
  const int opened =
      bbk_cursor_open_families(file.handle(), families, bwc_id.c_str(), &read, &raw, &e);
  const Cursor cursor(raw);
  if (opened != BBK_OK) {
    *error = WithLibraryReason(unreadable);
    return false;
  }
  // Samples visited before a failing record stay delivered, so a false return can follow partial
  // output.
  const bool ended = VisitRecords(
      cursor.get(),
      [&](const bbk_record_t& record) {
        if (record.family == BBK_RECORDS_CAMERA_STATUS) {
          visit(StatusRecordOfCamera(record.as.camera_status));
        } else {
          Keep(record, marks);
        }
      },
      &e);
  if (!ended) {
    *error = WithLibraryReason(unreadable);
    return false;
  }
  TakeLibraryMessages();
  return true;
}

}  // namespace tools
}  // namespace bbkconv
