/*
 * Validates a main stream as a whole document, then walks its records with library cursors.
 * CheckMainStream comes first and also extracts the camera events; VisitMainStatus then passes on
 * status records and can tally the other families in the same pass. CountRecords works alone on
 * one family. OpenCursor serves both readers and leaves it to them to decide what a missing stream
 * means.
 */
#include "main_stream_cursor.h"

#include <memory>

#include "cursor_records.h"
#include "day_reader.h"
#include "main_stream_events.h"
#include "progress_bar.h"
#include "status_conversion.h"
#include "stream_document.h"
#include "window_filter.h"

namespace bbkconv {
namespace tools {
namespace {

void ShowProgress(double fraction, void* user) {
  *static_cast<int32_t*>(user) = static_cast<int32_t>(fraction * 100);
}

// A cursor over families (BBK_FAMILY_BIT()s of one stream); *found false
// when the file lacks their stream.
bool OpenCursor(const DayFile& file, unsigned families, const bbk_read_options_t* options,
                Cursor* cursor, bool* found, bbk_error_t* error) {
  bbk_cursor_t* raw = nullptr;
  const int opened =
      bbk_cursor_open_families(file.handle(), families, nullptr, options, &raw, error);
  cursor->reset(raw);
  *found = opened != BBK_ENOTFOUND;
  // A missing stream is no failure here and shows only in *found. VisitMainStatus turns it into an
  // error, CountRecords into a count of 0.
  return opened == BBK_OK || opened == BBK_ENOTFOUND;
}

// Records of a family without a case are ignored. A new counter needs a case here and its family
// bit in VisitMainStatus, or it stays 0.
void Count(const bbk_record_t& record, MainStreamCounts* counts) {
  switch (record.family) {
    case BBK_RECORDS_ALARM: ++counts->alarms; break;
    case BBK_RECORDS_OBD: ++counts->obd; break;
    case BBK_RECORDS_TRANSIT_BUS: ++counts->transit; break;
    case BBK_RECORDS_CAR_BUS: ++counts->car; break;
  }
}

}  // namespace

bool CursorsReadMainStream(const DayFile& file, const GlobalOptions& options) {
  // Decided before the directory is looked at, so verbose excludes the cursors whatever streams
  // the file has.
  if (options.verbose) return false;
  for (int32_t i = 0; i < file.stream_count(); ++i) {
    if (file.stream(i).kind == kStreamKindBbk) return true;
  }
  return false;
}

bool CheckMainStream(const std::string& shown, const DayFile& file, const TimeWindow& window,
                     std::vector<BwcEventRecord>* events, std::string* error) {
  const int32_t index = MainStreamIndex(file);
  // Released on return, before a cursor decodes the stream again, so that
  // it is never held twice.
  StreamDocument stream;
  int64_t offset = 0;
  // Load leaves its reason in *error, and the right-hand side reads it before the assignment
  // replaces it, giving for instance "day.bbk: stream 0 offset 16: <reason>".
  if (!stream.Load(file, index, error, &offset)) {
    *error = shown + ": stream " + std::to_string(index) + " offset " + std::to_string(offset) +
             ": " + *error;
    return false;
  }
  // The whole list is read first because ReadMainStreamEvents knows no window; only events the
  // window holds reach the caller.
  std::vector<BwcEventRecord> all;
  ReadMainStreamEvents(stream.document(), &all);
  for (const BwcEventRecord& e : all) {
    const SYSTEMTIME when = e.time;  // a copy: the event layout is packed
    if (window.Holds(when)) events->push_back(e);
  }
  TakeLibraryMessages();
  return true;
}

bool VisitMainStatus(const std::string& shown, const DayFile& file, const TimeWindow& window,
                     const GlobalOptions& options,
                     const std::function<void(const StatusRecord&)>& visit, std::string* error,
                     MainStreamCounts* counts) {
  const std::string unreadable = shown + ": the status stream cannot be read";
  ProgressBar bar(options, "reading");
  bbk_read_options_t read = BBK_READ_OPTIONS_INIT;
  bbk_time_range_t range{};
  FilterToWindow(window, &range, &read);
  read.progress = &ShowProgress;
  // The cursor writes progress through this pointer into bar. As bar is declared before cursor, it
  // is destroyed after it and outlives the pointer's use.
  read.progress_user = bar.value();
  Cursor cursor;
  bool found = false;
  bbk_error_t e;
  unsigned families = BBK_FAMILY_BIT(BBK_RECORDS_STATUS);
  // Without counts only status records are requested, so the visitor below never reaches Count
  // with a null pointer.
  if (counts != nullptr) {
    families |= BBK_FAMILY_BIT(BBK_RECORDS_ALARM) | BBK_FAMILY_BIT(BBK_RECORDS_OBD) |
                BBK_FAMILY_BIT(BBK_RECORDS_TRANSIT_BUS) | BBK_FAMILY_BIT(BBK_RECORDS_CAR_BUS);
  }
  if (!OpenCursor(file, families, &read, &cursor, &found, &e) || !found) {
    *error = WithLibraryReason(unreadable);
    return false;
  }
  const bool ended = VisitRecords(
      cursor.get(),
      [&](const bbk_record_t& record) {
        if (record.family == BBK_RECORDS_STATUS) {
          visit(StatusRecordOf(record.as.status));
        } else {
          Count(record, counts);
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

bool CountRecords(const std::string& shown, const DayFile& file, int family, uint64_t* count,
                  std::string* error) {
  *count = 0;
  bbk_error_t e;
  Cursor cursor;
  bool found = false;
  bool counted = OpenCursor(file, BBK_FAMILY_BIT(family), nullptr, &cursor, &found, &e);
  // With no stream found, counted stays true and *count stays 0. If reading fails midway, *count
  // holds the records seen until then, so it means something only when the result is true.
  if (counted && found) {
    counted = VisitRecords(
        cursor.get(), [count](const bbk_record_t&) { ++*count; }, &e);
  }
  if (!counted) *error = shown + ": " + e.message;
  return counted;
}

}  // namespace tools
}  // namespace bbkconv
