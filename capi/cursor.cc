/*
 * Gives C callers typed access to the records of a file, one record per call. An open function
 * turns the requested families into a set of bits and creates a handle around a RecordCursor; each
 * next function then steps that cursor and maps the record it stands on into the caller's struct.
 * The typed functions share NextOfFamily and differ only in the families they accept, the batch
 * vector they read and the mapping they apply, while bbk_cursor_next_record picks vector and
 * mapping from the family of each record. The caller owns the handle and ends its life with
 * bbk_cursor_close.
 */
#include <initializer_list>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "capi/bus_mapping.h"
#include "capi/cursor_handle.h"
#include "capi/cursor_steps.h"
#include "capi/event_mapping.h"
#include "capi/status_mapping.h"

namespace bbkconv {
namespace {

// Runs the next step of cursor for a function that serves families, mapping
// the record of records into *out; a cursor of another family is refused.
template <typename Legacy, typename CRecord>
int NextOfFamily(bbk_cursor_t* cursor, std::initializer_list<int> families,
                 std::vector<Legacy> RecordBatch::*records, void (*map)(const Legacy&, CRecord*),
                 CRecord* out, bbk_error_t* error) {
  // Null arguments are answered before the boundary is entered, because the body dereferences
  // cursor and hands out on to the mapping.
  if (cursor == nullptr) return ReportNull("cursor", error);
  if (out == nullptr) return ReportNull("out", error);
  return RunAtBoundary(error, [&] {
    // The family is compared before the cursor is stepped, so a call through the wrong function
    // consumes no record and the right function can still fetch it.
    for (const int family : families) {
      if (cursor->cursor.family() == family) return NextMapped(&cursor->cursor, records, map, out);
    }
    // Family 0 marks a cursor over several families. It matches no typed function, as one struct
    // type could not hold whatever record comes next, so it gets a message that names the function
    // to use instead.
    if (cursor->cursor.family() == 0) {
      return CStatus::Error(BBK_EINVAL,
                            "the cursor reads several record families: bbk_cursor_next_record "
                            "hands them out");
    }
    // The number in the message is the cursor's own family, which tells the caller which next
    // function would fit.
    return CStatus::Error(BBK_EINVAL, "the cursor reads record family " +
                                          std::to_string(cursor->cursor.family()) +
                                          ", which this function does not hand out");
  });
}

// Maps the record at place of batch into the member of *out its family names.
void MapRecord(const RecordBatch& batch, const RecordCursor::Place& place, bbk_record_t* out) {
  // The family is stored along with the record because the caller needs it to know which member of
  // out->as was filled.
  out->family = place.family;
  const size_t i = place.index;
  // place.index counts within the vector of the record's own family, not across the batch, so each
  // case must read the vector that belongs to its family. Families that share a record type share
  // a vector too: both alarm families read batch.alarms and both camera event families read
  // batch.events. A new family needs a case here, or its record would leave out->as unwritten.
  switch (place.family) {
    case BBK_RECORDS_STATUS: ToCStatus(batch.status[i], &out->as.status); break;
    case BBK_RECORDS_ALARM:
    case BBK_RECORDS_CAMERA_ALARM: ToCAlarm(batch.alarms[i], &out->as.alarm); break;
    case BBK_RECORDS_TRANSIT_BUS: ToCTransitBus(batch.transit[i], &out->as.transit_bus); break;
    case BBK_RECORDS_CAR_BUS: ToCCarBus(batch.car[i], &out->as.car_bus); break;
    case BBK_RECORDS_OBD: ToCObd(batch.obd[i], &out->as.obd); break;
    case BBK_RECORDS_PERSONNEL: ToCPersonnel(batch.people[i], &out->as.personnel); break;
    case BBK_RECORDS_CAMERA_STATUS: ToCCameraStatus(batch.camera[i], &out->as.camera_status); break;
    case BBK_RECORDS_CAMERA_EVENT:
    case BBK_RECORDS_STATUS_CAMERA_EVENT:
      ToCCameraEvent(batch.events[i], &out->as.camera_event);
      break;
  }
}

}  // namespace
}  // namespace bbkconv

using bbkconv::NextOfFamily;
using bbkconv::RecordBatch;

extern "C" BBK_API int bbk_cursor_open(const bbk_file_t* file, int family, const char* camera_id,
                                       const bbk_read_options_t* options, bbk_cursor_t** out,
                                       bbk_error_t* error) {
  if (file == nullptr) return bbkconv::ReportNull("file", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  // The range test takes the family constants as one unbroken run from BBK_RECORDS_STATUS to
  // BBK_RECORDS_STATUS_CAMERA_EVENT; a family added outside that run would be refused here. It
  // precedes BBK_FAMILY_BIT so that only a known number is turned into a bit.
  if (family < BBK_RECORDS_STATUS || family > BBK_RECORDS_STATUS_CAMERA_EVENT) {
    return bbkconv::Report(
        bbkconv::CStatus::Error(BBK_EINVAL, "unknown record family " + std::to_string(family)),
        error);
  }
  return bbkconv::OpenCursorHandle(file, BBK_FAMILY_BIT(family), camera_id, options, out, error);
}

extern "C" BBK_API int bbk_cursor_open_families(const bbk_file_t* file, unsigned families,
                                                const char* camera_id,
                                                const bbk_read_options_t* options,
                                                bbk_cursor_t** out, bbk_error_t* error) {
  // Here families is already a set of bits, so it is passed on unchanged, and the null checks are
  // left to OpenCursorHandle.
  return bbkconv::OpenCursorHandle(file, families, camera_id, options, out, error);
}

extern "C" BBK_API int bbk_cursor_family(const bbk_cursor_t* cursor) {
  // A NULL cursor and a cursor over several families both give 0, so 0 alone does not tell the two
  // apart.
  return cursor != nullptr ? cursor->cursor.family() : 0;
}

extern "C" BBK_API int bbk_cursor_next_status(bbk_cursor_t* cursor, bbk_status_t* out,
                                              bbk_error_t* error) {
  return NextOfFamily(cursor, {BBK_RECORDS_STATUS}, &RecordBatch::status, &bbkconv::ToCStatus, out,
                      error);
}

extern "C" BBK_API int bbk_cursor_next_alarm(bbk_cursor_t* cursor, bbk_alarm_t* out,
                                             bbk_error_t* error) {
  // Alarms of the status stream and of a camera have the same record type, so one function serves
  // cursors of either family.
  return NextOfFamily(cursor, {BBK_RECORDS_ALARM, BBK_RECORDS_CAMERA_ALARM}, &RecordBatch::alarms,
                      &bbkconv::ToCAlarm, out, error);
}

extern "C" BBK_API int bbk_cursor_next_transit_bus(bbk_cursor_t* cursor, bbk_transit_bus_t* out,
                                                   bbk_error_t* error) {
  return NextOfFamily(cursor, {BBK_RECORDS_TRANSIT_BUS}, &RecordBatch::transit,
                      &bbkconv::ToCTransitBus, out, error);
}

extern "C" BBK_API int bbk_cursor_next_car_bus(bbk_cursor_t* cursor, bbk_car_bus_t* out,
                                               bbk_error_t* error) {
  return NextOfFamily(cursor, {BBK_RECORDS_CAR_BUS}, &RecordBatch::car, &bbkconv::ToCCarBus, out,
                      error);
}

extern "C" BBK_API int bbk_cursor_next_obd(bbk_cursor_t* cursor, bbk_obd_t* out,
                                           bbk_error_t* error) {
  return NextOfFamily(cursor, {BBK_RECORDS_OBD}, &RecordBatch::obd, &bbkconv::ToCObd, out, error);
}

extern "C" BBK_API int bbk_cursor_next_personnel(bbk_cursor_t* cursor, bbk_personnel_t* out,
                                                 bbk_error_t* error) {
  return NextOfFamily(cursor, {BBK_RECORDS_PERSONNEL}, &RecordBatch::people, &bbkconv::ToCPersonnel,
                      out, error);
}

extern "C" BBK_API int bbk_cursor_next_camera_status(bbk_cursor_t* cursor, bbk_camera_status_t* out,
                                                     bbk_error_t* error) {
  return NextOfFamily(cursor, {BBK_RECORDS_CAMERA_STATUS}, &RecordBatch::camera,
                      &bbkconv::ToCCameraStatus, out, error);
}

extern "C" BBK_API int bbk_cursor_next_camera_event(bbk_cursor_t* cursor, bbk_camera_event_t* out,
                                                    bbk_error_t* error) {
  // Either camera event family is accepted, since both keep their records in the events vector.
  return NextOfFamily(cursor, {BBK_RECORDS_CAMERA_EVENT, BBK_RECORDS_STATUS_CAMERA_EVENT},
                      &RecordBatch::events, &bbkconv::ToCCameraEvent, out, error);
}

extern "C" BBK_API int bbk_cursor_next_record(bbk_cursor_t* cursor, bbk_record_t* out,
                                              bbk_error_t* error) {
  if (cursor == nullptr) return bbkconv::ReportNull("cursor", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  // This path makes no family check, so it also serves a cursor opened on a single family.
  return bbkconv::RunAtBoundary(error, [&] {
    bbkconv::RecordCursor::Place place;
    bbkconv::CStatus status = cursor->cursor.Next(&place);
    // The record is mapped straight after Next, while place still refers to the current batch. On
    // BBK_DONE or an error *out keeps its old content.
    if (status.code == BBK_OK) bbkconv::MapRecord(cursor->cursor.batch(), place, out);
    return status;
  });
}

// Deleting a null pointer does nothing, so closing NULL is allowed. The handle must not be used
// afterwards.
extern "C" BBK_API void bbk_cursor_close(bbk_cursor_t* cursor) { delete cursor; }
