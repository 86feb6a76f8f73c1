/*
 * Translates alarms, personnel entries, camera status samples and camera events into the
 * fixed-layout structs of the C interface. As with the bus records, each function clears its
 * target, converts times with ToCTime and copies numbers unchanged; texts go through CopyTextSlot
 * into arrays inside the struct. The functions keep no state, so the order of calls does not
 * matter.
 */
#include "capi/event_mapping.h"

#include <cstring>

#include "capi/field_mapping.h"

namespace bbkconv {

void ToCAlarm(const AlarmRecord& r, bbk_alarm_t* out) {
  std::memset(out, 0, sizeof(*out));
  // An alarm spans a period, so it carries two times where the other records have one.
  out->start = ToCTime(r.from);
  out->end = ToCTime(r.to);
  CopyTextSlot(r.ainfo, out->text);
  out->type = r.type;
  out->bj = r.bj;
  out->ch = r.ch;
  out->step = r.step;
}

void ToCPersonnel(const PinfoRecord& r, bbk_personnel_t* out) {
  std::memset(out, 0, sizeof(*out));
  out->time = ToCTime(r.time);
  CopyTextSlot(r.pid, out->person_id);
  CopyTextSlot(r.cid, out->case_id);
  out->kind = r.kind;
  out->mark = r.mk;
  out->case_pt = r.pt;
  out->case_at = r.at;
  out->case_cat = r.cat;
  out->case_ra = r.ra;
  out->case_seconds = r.esec;
}

void ToCCameraStatus(const CompactStatusRecord& r, bbk_camera_status_t* out) {
  std::memset(out, 0, sizeof(*out));
  out->time = ToCTime(r.time);
  // Values guarded by a _valid member are copied even when that flag is unset, so a reader must
  // test the flag before using the number.
  out->position_valid = r.gpsValid;
  // The recorder stores the "gps" pair as longitude, latitude.
  out->longitude_deg = r.gps0;
  out->latitude_deg = r.gps1;
  out->speed_kmh = r.speed;
  out->course_deg = r.direction;
  out->voltage_valid = r.voltageValid;
  out->voltage_v = r.voltage;
  out->temperature_inside_valid = r.tempInValid;
  out->temperature_inside_c = r.tempIn;
  out->temperature_outside_valid = r.tempOutValid;
  out->temperature_outside_c = r.tempOut;
  out->gsensor_valid = r.gsensorValid;
  out->gsensor_x_g = r.gx;
  out->gsensor_y_g = r.gy;
  out->gsensor_z_g = r.gz;
  out->cspeed_valid = r.cspeedValid;
  out->cspeed_kmh = r.cspeed;
}

void ToCCameraEvent(const BwcEventRecord& r, bbk_camera_event_t* out) {
  std::memset(out, 0, sizeof(*out));
  out->time = ToCTime(r.time);
  out->category = r.ctype;
  out->main_type = r.mtype;
  out->sub_type = r.stype;
  out->race = r.race;
  // Texts are held within the struct itself, so the caller has nothing to free.
  CopyTextSlot(r.pid, out->person_id);
  CopyTextSlot(r.bwcs, out->camera_id);
  CopyTextSlot(r.mdvrs, out->recorder_id);
  CopyTextSlot(r.vehicle, out->vehicle);
  CopyTextSlot(r.did, out->device_id);
  CopyTextSlot(r.ekey, out->event_key);
  CopyTextSlot(r.kinfo, out->info);
}

}  // namespace bbkconv
