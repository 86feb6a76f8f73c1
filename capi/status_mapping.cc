/*
 * Converts one StatusRecord to its C form. ToCStatus clears the output and sets the time, then
 * four helpers each fill a separate group of fields, so their order among themselves does not
 * matter. Values are copied even when their valid flag is zero, so a caller has to look at the
 * flag first.
 */
#include "capi/status_mapping.h"

#include <cstring>

#include "capi/field_mapping.h"

namespace bbkconv {
namespace {

// The flag shares a word with the value: a canOdometer of 0x80000064 becomes bus_odometer 100 with
// bus_odometer_valid 1.
constexpr uint32_t kOdometerValidBit = 0x80000000u;
constexpr uint8_t kKeyValidBit = 0x80;

void PutPosition(const StatusRecord& r, bbk_status_t* out) {
  out->position_valid = r.gpsValid;
  // The recorder stores the "gps" pair as longitude, latitude.
  out->longitude_deg = r.gps0;
  out->latitude_deg = r.gps1;
  out->speed_kmh = r.speed;
  out->course_deg = r.direction;
  out->cspeed_valid = r.cspeedValid;
  out->cspeed_from_bus = r.cspeedType;
  out->cspeed_kmh = r.cspeed;
}

void PutSensors(const StatusRecord& r, bbk_status_t* out) {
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
}

void PutInputs(const StatusRecord& r, bbk_status_t* out) {
  // The copies below take their length from the output arrays, so unequal sizes would read past
  // the record's arrays or leave part of them behind.
  static_assert(sizeof(out->input_names) == sizeof(r.inputNames), "nine 16-byte names");
  static_assert(sizeof(out->input_level) == sizeof(r.inputLevel), "nine levels");
  static_assert(sizeof(out->input_alarm_level) == sizeof(r.inputAlarmLevel), "nine levels");
  out->inputs_valid = r.inputsValid;
  std::memcpy(out->input_names, r.inputNames, sizeof(out->input_names));
  std::memcpy(out->input_level, r.inputLevel, sizeof(out->input_level));
  std::memcpy(out->input_alarm_level, r.inputAlarmLevel, sizeof(out->input_alarm_level));
  // A C host reads each name as a string, so the last byte of a slot stays NUL.
  for (auto& name : out->input_names) name[sizeof(name) - 1] = '\0';
  out->alarm_bits = r.alarmBits;
}

void PutBus(const StatusRecord& r, bbk_status_t* out) {
  out->bus_valid = r.canValid;
  out->bus_unit_speed = r.canUnitSpeed;
  out->bus_tacho_link = r.canTachoLink;
  out->bus_brake = r.canBrake;
  out->bus_headlight = r.canHeadlight;
  out->bus_signal_left = r.canSignalLeft;
  out->bus_signal_right = r.canSignalRight;
  // A canKey of 0x82 gives position 2 and valid 1, while 0x02 gives the same position with valid
  // 0.
  out->bus_key_position = static_cast<uint8_t>(r.canKey & ~kKeyValidBit);
  out->bus_key_valid = (r.canKey & kKeyValidBit) != 0 ? 1 : 0;
  out->bus_speed = r.canSpeed;
  out->bus_odometer_short = r.canOdometerShort;
  out->bus_odometer = r.canOdometer & ~kOdometerValidBit;
  out->bus_odometer_valid = (r.canOdometer & kOdometerValidBit) != 0 ? 1 : 0;
}

}  // namespace

void ToCStatus(const StatusRecord& record, bbk_status_t* out) {
  // Has to come before the helpers, or it would wipe what they set.
  std::memset(out, 0, sizeof(*out));
  out->time = ToCTime(record.time);
  PutPosition(record, out);
  PutSensors(record, out);
  PutInputs(record, out);
  PutBus(record, out);
}

}  // namespace bbkconv
