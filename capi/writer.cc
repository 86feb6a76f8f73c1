/*
 * Gathers records one at a time and writes them as one file at the end. Status records go straight
 * into status_, while the other families wait in the vectors of records_. The layout must be
 * chosen before the first record, because choosing it rebuilds status_. Finish passes everything
 * to the writer for that layout, then drops both stores, and finished_ bars a second run. The C
 * functions at the end check their pointers and forward to the FileWriter inside the bbk_writer_t.
 */
#include "capi/writer.h"

#include <cstring>
#include <memory>

#include "capi/record_input.h"
#include "capi/write_settings.h"
#include "writing/bus_file.h"
#include "writing/status_layout_file.h"

namespace bbkconv {
namespace {

// The date of the status layouts' header when none is set, as the recorder
// layout's.
constexpr char kWriterDefaultDate[] = "2015-07-09 08:08:08";

// Copies text (null: empty) into a zeroed slot of size bytes, or names it
// when it does not fit with its NUL.
CStatus TakeText(const char* text, const std::string& name, char* slot, size_t size) {
  // Zeroing the whole slot supplies the terminating NUL and leaves no stray bytes behind a short
  // text.
  std::memset(slot, 0, size);
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  // Equality is refused too, because one byte is kept for the NUL: a 16-byte slot takes at most 15
  // bytes of text.
  if (length >= size) {
    return CStatus::Error(BBK_EINVAL, "header->" + name + " holds " + std::to_string(length) +
                                          " bytes, more than " + std::to_string(size - 1));
  }
  // Skipping the copy for an empty text also keeps a null pointer away from memcpy.
  if (length > 0) std::memcpy(slot, text, length);
  return CStatus::Ok();
}

CStatus TakeHeader(const bbk_write_header_t& header, HeaderInfo* info) {
  // Pairs each text with its slot and with the name used in the error. The sizes come from sizeof,
  // which is right only while the slots are arrays inside HeaderInfo and not pointers.
  const struct {
    const char* text;
    const char* name;
    char* slot;
    size_t size;
  } texts[] = {
      {header.terminal_id, "terminal_id", info->terminalId, sizeof(info->terminalId)},
      {header.device_cmp, "device_cmp", info->cmp, sizeof(info->cmp)},
      {header.device_lce, "device_lce", info->lce, sizeof(info->lce)},
      {header.device_dbv, "device_dbv", info->dbv, sizeof(info->dbv)},
      {header.device_dmcu, "device_dmcu", info->dmcu, sizeof(info->dmcu)},
  };
  for (const auto& t : texts) {
    CStatus status = TakeText(t.text, t.name, t.slot, t.size);
    if (status.code != BBK_OK) return status;
  }
  // The count comes from HeaderInfo's array, so the host struct's input_names must have at least
  // as many entries.
  for (size_t i = 0; i < sizeof(info->inputNames) / sizeof(info->inputNames[0]); ++i) {
    CStatus status = TakeText(header.input_names[i], "input_names[" + std::to_string(i) + "]",
                              info->inputNames[i], sizeof(info->inputNames[i]));
    if (status.code != BBK_OK) return status;
  }
  return CStatus::Ok();
}

}  // namespace

// A new writer starts with the recorder layout's encoding. Filling status_ here lets AddStatus and
// AddAlarm use it without asking whether it holds a value.
FileWriter::FileWriter() { status_.emplace(BusFileWithCameraEncoding()); }

CStatus FileWriter::AddStatus(const bbk_status_t& record) {
  // Needed before status_ is touched: Finish empties it, and using an empty optional is undefined.
  if (finished_) return AlreadyFinished();
  // Set before the record is stored, so even a failed add fixes the layout.
  added_ = true;
  StatusRecord legacy;
  FromCStatus(record, &legacy);
  if (!status_->Add(legacy)) return CStatus::Error(BBK_ENOMEM, "out of memory");
  return CStatus::Ok();
}

// The record is kept in records_ like the other families, but the status stream must also learn
// that alarm records exist. It is told only after the record has been accepted.
CStatus FileWriter::AddAlarm(const bbk_alarm_t& record) {
  CStatus status = Add(record, FromCAlarm, &WriterRecords::alarms);
  if (status.code == BBK_OK) status_->AnnounceAlarmRecords();
  return status;
}

CStatus FileWriter::StatusOnly() {
  return CStatus::Error(BBK_EINVAL, "the writer's layout holds status records only");
}

// Replaces status_ with one that encodes for the chosen layout. Both status layouts are built with
// AlarmRecords::kNever and differ only in their AlarmForm.
CStatus FileWriter::SetLayout(int32_t layout) {
  if (finished_) return AlreadyFinished();
  // emplace destroys the old status_ together with the records it holds, so a later change of
  // layout would lose them.
  if (added_) return CStatus::Error(BBK_EINVAL, "records were added before the layout was set");
  switch (layout) {
    case BBK_LAYOUT_RECORDER: status_.emplace(BusFileWithCameraEncoding()); break;
    case BBK_LAYOUT_STATUS_ALARM_OBJECT:
      status_.emplace(StatusLayoutEncoding(AlarmForm::kAlarmObject),
                      StreamedMainStream::AlarmRecords::kNever);
      break;
    case BBK_LAYOUT_STATUS_ALARM_ARRAYS:
      status_.emplace(StatusLayoutEncoding(AlarmForm::kAlarmsArray),
                      StreamedMainStream::AlarmRecords::kNever);
      break;
    // Returns before anything changes, so an unknown number leaves the earlier layout in force.
    default: return CStatus::Error(BBK_EINVAL, "unknown layout " + std::to_string(layout));
  }
  layout_ = layout;
  return CStatus::Ok();
}

CStatus FileWriter::AlreadyFinished() {
  return CStatus::Error(BBK_EINVAL, "the writer has finished");
}

// Only stores the path and the options; the file is not touched, so a path that cannot be written
// shows up in Finish. TakeWriteOptions resets all of compression_, including the thread count, so
// this has to come before SetThreads.
CStatus FileWriter::Open(const char* path, const bbk_write_options_t* options) {
  CStatus status = TakeWriteOptions(options, &compression_);
  if (status.code != BBK_OK) return status;
  path_ = path;
  return CStatus::Ok();
}

CStatus FileWriter::SetHeader(const bbk_write_header_t& header) {
  if (finished_) return AlreadyFinished();
  // The writer's header changes only when every text fits.
  HeaderInfo info{};
  CStatus status = TakeHeader(header, &info);
  if (status.code != BBK_OK) return status;
  info_ = info;
  // Remembers whether a date was given, because date_ alone cannot tell a null date from an empty
  // one.
  has_date_ = header.date != nullptr;
  // A std::string must not be assigned a null pointer, hence the empty text. Setting the header
  // again without a date therefore also clears an earlier one.
  date_ = has_date_ ? header.date : "";
  return CStatus::Ok();
}

// Changes the thread count only and keeps the encoder and level taken in Open.
CStatus FileWriter::SetThreads(int32_t threads) {
  if (finished_) return AlreadyFinished();
  if (threads < 0 || threads > BBK_MAX_THREADS) {
    return CStatus::Error(BBK_EINVAL, "threads " + std::to_string(threads) + " is not 0 to " +
                                          std::to_string(BBK_MAX_THREADS));
  }
  compression_.threads = threads;
  return CStatus::Ok();
}

CStatus FileWriter::Finish() {
  if (finished_) return AlreadyFinished();
  // Set before the write, so a failed one cannot be repeated: the records are given up below
  // whatever the outcome.
  finished_ = true;
  CStatus status = layout_ == BBK_LAYOUT_RECORDER ? FinishRecorderLayout() : FinishStatusLayout();
  // Releases the records now instead of at close. It must follow the write, which reads them
  // through pointers.
  records_ = WriterRecords();
  status_.reset();
  return status;
}

// Passes status_ alone, without records_, since these layouts hold nothing but status records.
CStatus FileWriter::FinishStatusLayout() {
  WriteOutcome outcome;
  const char* date = has_date_ ? date_.c_str() : kWriterDefaultDate;
  if (!WriteStatusLayoutFile(info_, date, &*status_, path_.c_str(), compression_, &outcome)) {
    return WriteError(outcome, path_);
  }
  return CStatus::Ok();
}

CStatus FileWriter::FinishRecorderLayout() {
  const WriterRecords& r = records_;
  BusFileRecords records;
  // This and the pointers below lend the writer's own stores without copying them, so they must
  // stay in place until the write returns.
  records.streamed_status = &*status_;
  records.people = &r.people;
  records.events = &r.events;
  records.alarms = &r.alarms;
  records.obd = &r.obd;
  records.transit = &r.transit;
  records.car = &r.car;
  BusFileStorage storage{StoreRule::kReplaceAsNewFile, compression_, nullptr};
  // The status stream's records give way to its compressed bytes once
  // encoded; the personnel records are encoded after them.
  storage.records_encoded = [this] {
    // The same object that r refers to. The vectors are emptied in place, so the pointers in
    // records remain valid but now see no elements.
    WriterRecords& held = records_;
    held.alarms = {};
    held.transit = {};
    held.car = {};
    held.obd = {};
    held.events = {};
  };
  WriteOutcome outcome;
  // Without a date the writer gets null and is left to choose one, unlike FinishStatusLayout,
  // which fills in kWriterDefaultDate itself.
  const bool written = WriteBusFileWithCamera(info_, has_date_ ? date_.c_str() : nullptr, records,
                                              path_.c_str(), storage, &outcome);
  return written ? CStatus::Ok() : WriteError(outcome, path_);
}

}  // namespace bbkconv

using bbkconv::CStatus;

namespace {

// Serves the families that need no more than a conversion and an append. The converter and the
// member pointer share the type Record, so pairing a converter with another family's vector does
// not compile.
template <typename CRecord, typename Record>
int AddRecord(bbk_writer_t* writer, const CRecord* record, void (*convert)(const CRecord&, Record*),
              std::vector<Record> bbkconv::WriterRecords::*family, bbk_error_t* error) {
  if (writer == nullptr) return bbkconv::ReportNull("writer", error);
  if (record == nullptr) return bbkconv::ReportNull("record", error);
  return bbkconv::RunAtBoundary(error,
                                [&] { return writer->writer.Add(*record, convert, family); });
}

}  // namespace

// *out is set only on success. After an error the unique_ptr frees the writer, and the host has
// nothing to close.
extern "C" BBK_API int bbk_writer_open(const char* path, const bbk_write_options_t* options,
                                       bbk_writer_t** out, bbk_error_t* error) {
  if (path == nullptr) return bbkconv::ReportNull("path", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    auto writer = std::make_unique<bbk_writer_t>();
    CStatus status = writer->writer.Open(path, options);
    if (status.code == BBK_OK) *out = writer.release();
    return status;
  });
}

extern "C" BBK_API int bbk_writer_set_header(bbk_writer_t* writer, const bbk_write_header_t* header,
                                             bbk_error_t* error) {
  if (writer == nullptr) return bbkconv::ReportNull("writer", error);
  if (header == nullptr) return bbkconv::ReportNull("header", error);
  return bbkconv::RunAtBoundary(error, [&] { return writer->writer.SetHeader(*header); });
}

// Calls AddStatus instead of the shared AddRecord because status records go into status_ and not
// into a vector of WriterRecords.
extern "C" BBK_API int bbk_writer_add_status(bbk_writer_t* writer, const bbk_status_t* record,
                                             bbk_error_t* error) {
  if (writer == nullptr) return bbkconv::ReportNull("writer", error);
  if (record == nullptr) return bbkconv::ReportNull("record", error);
  return bbkconv::RunAtBoundary(error, [&] { return writer->writer.AddStatus(*record); });
}

// Goes through AddAlarm so that the status stream is told about alarm records, which AddRecord
// would not do.
extern "C" BBK_API int bbk_writer_add_alarm(bbk_writer_t* writer, const bbk_alarm_t* record,
                                            bbk_error_t* error) {
  if (writer == nullptr) return bbkconv::ReportNull("writer", error);
  if (record == nullptr) return bbkconv::ReportNull("record", error);
  return bbkconv::RunAtBoundary(error, [&] { return writer->writer.AddAlarm(*record); });
}

extern "C" BBK_API int bbk_writer_add_transit(bbk_writer_t* writer, const bbk_transit_bus_t* record,
                                              bbk_error_t* error) {
  return AddRecord(writer, record, bbkconv::FromCTransitBus, &bbkconv::WriterRecords::transit,
                   error);
}

extern "C" BBK_API int bbk_writer_add_car(bbk_writer_t* writer, const bbk_car_bus_t* record,
                                          bbk_error_t* error) {
  return AddRecord(writer, record, bbkconv::FromCCarBus, &bbkconv::WriterRecords::car, error);
}

extern "C" BBK_API int bbk_writer_add_obd(bbk_writer_t* writer, const bbk_obd_t* record,
                                          bbk_error_t* error) {
  return AddRecord(writer, record, bbkconv::FromCObd, &bbkconv::WriterRecords::obd, error);
}

extern "C" BBK_API int bbk_writer_add_personnel(bbk_writer_t* writer, const bbk_personnel_t* record,
                                                bbk_error_t* error) {
  return AddRecord(writer, record, bbkconv::FromCPersonnel, &bbkconv::WriterRecords::people, error);
}

extern "C" BBK_API int bbk_writer_add_camera_event(bbk_writer_t* writer,
                                                   const bbk_camera_event_t* record,
                                                   bbk_error_t* error) {
  return AddRecord(writer, record, bbkconv::FromCCameraEvent, &bbkconv::WriterRecords::events,
                   error);
}

extern "C" BBK_API int bbk_writer_set_threads(bbk_writer_t* writer, int32_t threads,
                                              bbk_error_t* error) {
  if (writer == nullptr) return bbkconv::ReportNull("writer", error);
  return bbkconv::RunAtBoundary(error, [&] { return writer->writer.SetThreads(threads); });
}

extern "C" BBK_API int bbk_writer_set_layout(bbk_writer_t* writer, int32_t layout,
                                             bbk_error_t* error) {
  if (writer == nullptr) return bbkconv::ReportNull("writer", error);
  return bbkconv::RunAtBoundary(error, [&] { return writer->writer.SetLayout(layout); });
}

// Does not free the writer: the host still has to call bbk_writer_close, whether this succeeds or
// fails.
extern "C" BBK_API int bbk_writer_finish(bbk_writer_t* writer, bbk_error_t* error) {
  if (writer == nullptr) return bbkconv::ReportNull("writer", error);
  return bbkconv::RunAtBoundary(error, [&] { return writer->writer.Finish(); });
}

// Null is allowed, since delete ignores it. The handle is invalid afterwards and must not be
// closed twice.
extern "C" BBK_API void bbk_writer_close(bbk_writer_t* writer) { delete writer; }
