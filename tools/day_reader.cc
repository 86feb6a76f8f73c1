/*
 * Reads one stream of a black-box file into DayRecords in two passes: the stream is first loaded
 * as a checked document, then a read export of the library converts the records from the path.
 * LoadDirectory has to come first, since both readers look up their stream in the opened DayFile.
 * The library's kept messages are discarded before a call whose failure quotes them, so that an
 * error does not repeat lines of an earlier step. The time window is applied by the export where
 * it takes ranges, and by KeepOnly elsewhere.
 */
#include "day_reader.h"

#include <cstring>
#include <memory>

#include "bbkconv/read_exports.h"
#include "main_stream_events.h"
#include "progress_bar.h"
#include "stream_document.h"
#include "time_text.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr int32_t kNoStream = -1;

// Copies the kept records, in their order, into a second vector and swaps it in. Both vectors
// exist until the return and the new one is reserved for the full count, so the peak is about
// twice the records' memory.
template <typename Record, typename Keep>
void KeepOnly(std::vector<Record>* records, Keep keep) {
  std::vector<Record> kept;
  kept.reserve(records->size());
  for (const Record& r : *records) {
    if (keep(r)) kept.push_back(r);
  }
  records->swap(kept);
}

// The read exports stop quietly at a damaged document and report what they
// decoded until then; the stream is checked first, so that a damaged day is
// never taken for a shorter one.
bool LoadCheckedStream(const DayFile& file, int32_t index, const std::string& shown,
                       StreamDocument* stream, std::string* error) {
  int64_t offset = 0;
  // Load leaves its bare reason in *error, and the assignment below wraps it, as in "day.bbk:
  // stream 2 offset 4096: reason".
  if (stream->Load(file, index, error, &offset)) return true;
  *error = shown + ": stream " + std::to_string(index) + " offset " + std::to_string(offset) +
           ": " + *error;
  return false;
}

StatusRecord FromCompact(const CompactStatusRecord& c) {
  StatusRecord r;
  // Fields that the compact layout does not have stay zero, so none of them holds an indeterminate
  // value.
  std::memset(&r, 0, sizeof(r));
  r.time = c.time;
  r.gpsValid = c.gpsValid;
  r.gps1 = c.gps1;
  r.gps0 = c.gps0;
  r.direction = c.direction;
  r.speed = c.speed;
  r.speedUnit = c.speedUnit;
  r.voltageValid = c.voltageValid;
  r.voltage = c.voltage;
  r.tempUnit = c.tempUnit;
  r.tempInValid = c.tempInValid;
  r.tempIn = c.tempIn;
  r.tempOutValid = c.tempOutValid;
  r.tempOut = c.tempOut;
  r.gsensorValid = c.gsensorValid;
  r.gx = c.gx;
  r.gy = c.gy;
  r.gz = c.gz;
  r.cspeed = c.cspeed;
  r.cspeedValid = c.cspeedValid;
  return r;
}

bool AlarmTouches(const TimeWindow& window, const AlarmRecord& a) {
  if (!window.set) return true;
  const int32_t from = TimeKey(a.from);
  const int32_t to = TimeKey(a.to);
  // The last test catches an alarm that spans the window with both ends outside it. For a window
  // from 08:00 to 09:00, an alarm from 07:30 to 09:30 is kept because 07:30 <= 08:00 <= 09:30; one
  // from 07:00 to 07:30 fails all three tests.
  return window.Holds(a.from) || window.Holds(a.to) ||
         (from <= window.range.start && window.range.start <= to);
}

}  // namespace

bool LoadDirectory(const std::string& path, const std::string& shown, DayFile* file,
                   std::string* error, std::vector<uint8_t>* image) {
  const std::string unreadable = shown + ": not a readable black-box file";
  std::vector<uint8_t> own;
  // Without a caller's vector the bytes go to a local one that ends with this function. The opened
  // file does not depend on it, because DayFile::Open has the library copy the image.
  std::vector<uint8_t>* bytes = image != nullptr ? image : &own;
  std::string reason;
  if (!ReadFileImage(path, bytes, &reason)) {
    *error = shown + ": " + reason;
    return false;
  }
  TakeLibraryMessages();
  if (!file->Open(*bytes, &reason)) {
    *error = WithLibraryReason(unreadable);
    // The reason from Open is added only when the library logged no usable message, so that the
    // cause is not told twice.
    if (*error == unreadable && !reason.empty()) *error += ": " + OneLine(reason);
    return false;
  }
  if (file->stream_count() <= 0) {
    *error = shown + ": the file holds no stream";
    return false;
  }
  // Lines logged during a successful open are dropped here, or a later failure could quote them as
  // its cause.
  TakeLibraryMessages();
  return true;
}

int32_t MainStreamIndex(const DayFile& file) {
  for (int32_t i = 0; i < file.stream_count(); ++i) {
    if (file.stream(i).kind == kStreamKindBbk) return i;
  }
  // A file without a directory has one stream, of kind 0.
  if (file.stream_count() == 1 && file.stream(0).kind == BBK_STREAM_UNNAMED) return 0;
  return kNoStream;
}

bool ReadMainStream(const std::string& path, const std::string& shown, const DayFile& file,
                    const TimeWindow& window, const GlobalOptions& options, DayRecords* out,
                    std::string* error) {
  const int32_t index = MainStreamIndex(file);
  {
    // Released before the export decodes the stream again, so that the
    // day is never held twice.
    StreamDocument stream;
    if (!LoadCheckedStream(file, index, shown, &stream, error)) return false;
    // The camera events come from this checked document, as out->events is not passed to the
    // exports below. They are cut to the window once the export has succeeded.
    ReadMainStreamEvents(stream.document(), &out->events);
  }
  TakeLibraryMessages();
  bool read = false;
  {
    ProgressBar bar(options, "reading");
    if (file.stream(index).kind == kStreamKindBbk) {
      std::vector<TimeRange> ranges;
      if (window.set) ranges.push_back(window.range);
      read = ConvertJsonFileToBBkStructEx(path.c_str(), &out->status, bar.value(), &out->people,
                                          nullptr, window.set ? &ranges : nullptr, nullptr,
                                          &out->alarms, &out->obd, &out->transit, &out->car);
    } else {
      // The export for files without a directory takes no ranges; the
      // window is applied to what it returns.
      read = ConvertJsonFileToBBkStruct(path, &out->status, bar.value(), nullptr, nullptr,
                                        &out->alarms, &out->obd, &out->transit, &out->car);
      // A sample is one moment, so Holds decides; an alarm lasts, so AlarmTouches decides for the
      // next family.
      KeepOnly(&out->status, [&](const StatusRecord& r) { return window.Holds(r.time); });
      KeepOnly(&out->alarms, [&](const AlarmRecord& a) { return AlarmTouches(window, a); });
    }
  }
  if (!read) {
    *error = WithLibraryReason(shown + ": the status stream cannot be read");
    return false;
  }
  KeepOnly(&out->events, [&](const BwcEventRecord& e) {
    const SYSTEMTIME when = e.time;  // a copy: the event layout is packed
    return window.Holds(when);
  });
  TakeLibraryMessages();
  return true;
}

bool ReadCameraStream(const std::string& path, const std::string& shown, const DayFile& file,
                      const std::string& bwc_id, const TimeWindow& window,
                      const GlobalOptions& options, DayRecords* out, std::string* error) {
  int32_t index = kNoStream;
  // The first stream with the id ends the search when several carry it.
  for (int32_t i = 0; i < file.stream_count() && index == kNoStream; ++i) {
    if (file.camera_id(i) == bwc_id) index = i;
  }
  if (index == kNoStream) {
    *error = shown + ": no stream of camera '" + bwc_id + "'";
    return false;
  }
  {
    // Loaded for the check alone and freed at the end of this block, before the export runs.
    StreamDocument stream;
    if (!LoadCheckedStream(file, index, shown, &stream, error)) return false;
  }
  TakeLibraryMessages();
  std::vector<CompactStatusRecord> compact;
  std::vector<TimeRange> ranges;
  if (window.set) ranges.push_back(window.range);
  bool read = false;
  {
    ProgressBar bar(options, "reading");
    read = ConvertJsonFileToBwcStruct(path.c_str(), &compact, &out->events, &out->alarms,
                                      bwc_id.c_str(), bar.value(), nullptr,
                                      window.set ? &ranges : nullptr);
  }
  if (!read) {
    *error = WithLibraryReason(shown + ": the stream of camera '" + bwc_id + "' cannot be read");
    return false;
  }
  // The compact samples are widened to StatusRecord, so that code using DayRecords handles camera
  // and main streams alike.
  out->status.reserve(compact.size());
  for (const CompactStatusRecord& c : compact) out->status.push_back(FromCompact(c));
  TakeLibraryMessages();
  return true;
}

}  // namespace tools
}  // namespace bbkconv
