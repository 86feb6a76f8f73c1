// The C interface's write-side records as the legacy records the writers
// encode: each function sets every byte of *out from record.
#ifndef BBKCONV_CAPI_RECORD_INPUT_H_
#define BBKCONV_CAPI_RECORD_INPUT_H_

#include "bbkconv/alarm_record.h"
#include "bbkconv/bbk.h"
#include "bbkconv/bus_records.h"
#include "bbkconv/bwc_event_record.h"
#include "bbkconv/pinfo_record.h"
#include "bbkconv/status_record.h"

namespace bbkconv {

void FromCStatus(const bbk_status_t& record, StatusRecord* out);
void FromCAlarm(const bbk_alarm_t& record, AlarmRecord* out);
void FromCCameraEvent(const bbk_camera_event_t& record, BwcEventRecord* out);
void FromCObd(const bbk_obd_t& record, ObdRecord* out);
void FromCCarBus(const bbk_car_bus_t& record, CarBusRecord* out);
void FromCTransitBus(const bbk_transit_bus_t& record, TransitBusRecord* out);
void FromCPersonnel(const bbk_personnel_t& record, PinfoRecord* out);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_RECORD_INPUT_H_
