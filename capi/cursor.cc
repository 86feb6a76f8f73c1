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
  if (cursor == nullptr) return ReportNull("cursor", error);
  if (out == nullptr) return ReportNull("out", error);
  return RunAtBoundary(error, [&] {
    for (const int family : families) {
      if (cursor->cursor.family() == family) return NextMapped(&cursor->cursor, records, map, out);
    }
    return CStatus::Error(BBK_EINVAL, "the cursor reads record family " +
                                          std::to_string(cursor->cursor.family()) +
                                          ", which this function does not hand out");
  });
}

}  // namespace
}  // namespace bbkconv

using bbkconv::NextOfFamily;
using bbkconv::RecordBatch;

extern "C" BBK_API int bbk_cursor_open(const bbk_file_t* file, int family, const char* camera_id,
                                       const bbk_read_options_t* options, bbk_cursor_t** out,
                                       bbk_error_t* error) {
  return bbkconv::OpenCursorHandle(file, family, camera_id, options, out, error);
}

extern "C" BBK_API int bbk_cursor_family(const bbk_cursor_t* cursor) {
  return cursor != nullptr ? cursor->cursor.family() : 0;
}

extern "C" BBK_API int bbk_cursor_next_status(bbk_cursor_t* cursor, bbk_status_t* out,
                                              bbk_error_t* error) {
  return NextOfFamily(cursor, {BBK_RECORDS_STATUS}, &RecordBatch::status, &bbkconv::ToCStatus, out,
                      error);
}

extern "C" BBK_API int bbk_cursor_next_alarm(bbk_cursor_t* cursor, bbk_alarm_t* out,
                                             bbk_error_t* error) {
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
  return NextOfFamily(cursor, {BBK_RECORDS_CAMERA_EVENT, BBK_RECORDS_STATUS_CAMERA_EVENT},
                      &RecordBatch::events, &bbkconv::ToCCameraEvent, out, error);
}

extern "C" BBK_API void bbk_cursor_close(bbk_cursor_t* cursor) { delete cursor; }
