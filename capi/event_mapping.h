// The legacy alarm, personnel and camera records as the C interface's
// structs.
#ifndef BBKCONV_CAPI_EVENT_MAPPING_H_
#define BBKCONV_CAPI_EVENT_MAPPING_H_

#include "bbkconv/alarm_record.h"
#include "bbkconv/bbk.h"
#include "bbkconv/bwc_event_record.h"
#include "bbkconv/pinfo_record.h"
#include "bbkconv/status_record.h"

namespace bbkconv {

// Each sets all of *out, reserved bytes to zero, from record.
void ToCAlarm(const AlarmRecord& record, bbk_alarm_t* out);
void ToCPersonnel(const PinfoRecord& record, bbk_personnel_t* out);
void ToCCameraStatus(const CompactStatusRecord& record, bbk_camera_status_t* out);
void ToCCameraEvent(const BwcEventRecord& record, bbk_camera_event_t* out);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_EVENT_MAPPING_H_
