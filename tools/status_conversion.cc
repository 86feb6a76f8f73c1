/*
 * Copies records between the C interface's structs and the legacy layouts: status records both
 * ways, and alarms, camera samples and camera events towards the legacy side only. Status and
 * camera samples share a template that fills their common fields in a zeroed record, to which the
 * caller adds what its own source carries. The places that need care are the flags packed into the
 * top bits of the key and odometer, the order of the coordinates, and the fixed-size text slots.
 */
#include "status_conversion.h"

#include <cstring>

namespace bbkconv {
namespace tools {
namespace {

// The legacy record packs a valid flag into the odometer's top bit, leaving 31 bits for the
// reading; the C interface keeps the two apart. The key byte below is split in the same way, with
// 7 bits for the position.
constexpr uint32_t kOdometerValidBit = 0x80000000u;
constexpr uint8_t kKeyValidBit = 0x80;

// The day of the week is not filled in and stays zero.
SYSTEMTIME SystemTimeOf(const bbk_time_t& t) {
  SYSTEMTIME out{};
  out.wYear = t.year;
  out.wMonth = t.month;
  out.wDay = t.day;
  out.wHour = t.hour;
  out.wMinute = t.minute;
  out.wSecond = t.second;
  out.wMilliseconds = t.millisecond;
  return out;
}

// The cursors widen the legacy 16-bit whole numbers to doubles; narrowing
// back is exact.
uint16_t Whole16(double value) { return static_cast<uint16_t>(value); }

// The reverse of SystemTimeOf; the day of the week has no counterpart and is dropped.
bbk_time_t TimeOf(const SYSTEMTIME& t) {
  bbk_time_t out{};
  out.year = t.wYear;
  out.month = t.wMonth;
  out.day = t.wDay;
  out.hour = t.wHour;
  out.minute = t.wMinute;
  out.second = t.wSecond;
  out.millisecond = t.wMilliseconds;
  return out;
}

// The fields a status sample and a camera sample share, in a zeroed record.
template <typename Sample>
StatusRecord SampleOf(const Sample& r) {
  StatusRecord out;
  // Whatever the lines below and the caller do not set stays zero; for a camera sample that
  // includes the inputs and the bus fields.
  std::memset(&out, 0, sizeof(out));
  out.time = SystemTimeOf(r.time);
  out.gpsValid = r.position_valid;
  // The recorder stores the "gps" pair as longitude, latitude.
  out.gps0 = r.longitude_deg;
  out.gps1 = r.latitude_deg;
  // The value must lie within 0 to 65535, as converting a double from outside that range is
  // undefined.
  out.speed = Whole16(r.speed_kmh);
  out.direction = Whole16(r.course_deg);
  out.voltageValid = r.voltage_valid;
  // The legacy field is a float. A value that came from one through StatusOf returns unchanged,
  // while another double is rounded to the nearest float.
  out.voltage = static_cast<float>(r.voltage_v);
  out.tempInValid = r.temperature_inside_valid;
  out.tempIn = static_cast<float>(r.temperature_inside_c);
  out.tempOutValid = r.temperature_outside_valid;
  out.tempOut = static_cast<float>(r.temperature_outside_c);
  out.gsensorValid = r.gsensor_valid;
  out.gx = static_cast<float>(r.gsensor_x_g);
  out.gy = static_cast<float>(r.gsensor_y_g);
  out.gz = static_cast<float>(r.gsensor_z_g);
  return out;
}

}  // namespace

bbk_status_t StatusOf(const StatusRecord& r) {
  bbk_status_t out{};
  out.time = TimeOf(r.time);
  out.position_valid = r.gpsValid;
  // The first of the gps pair is the longitude, as in SampleOf; swapping them in one place only
  // would break the round trip.
  out.longitude_deg = r.gps0;
  out.latitude_deg = r.gps1;
  // Whole numbers, which the writer stores as they are.
  out.speed_kmh = r.speed;
  out.course_deg = r.direction;
  out.speed_unit = r.speedUnit;
  out.voltage_valid = r.voltageValid;
  out.voltage_v = r.voltage;
  out.temperature_unit = r.tempUnit;
  out.temperature_inside_valid = r.tempInValid;
  out.temperature_inside_c = r.tempIn;
  out.temperature_outside_valid = r.tempOutValid;
  out.temperature_outside_c = r.tempOut;
  out.gsensor_valid = r.gsensorValid;
  out.gsensor_x_g = r.gx;
  out.gsensor_y_g = r.gy;
  out.gsensor_z_g = r.gz;
  out.inputs_valid = r.inputsValid;
  // The static_assert in StatusRecordOf, which compares the same two fields, covers the size of
  // this copy as well.
  std::memcpy(out.input_names, r.inputNames, sizeof(out.input_names));
  std::memcpy(out.input_level, r.inputLevel, sizeof(out.input_level));
  std::memcpy(out.input_alarm_level, r.inputAlarmLevel, sizeof(out.input_alarm_level));
  out.alarm_bits = r.alarmBits;
  out.bus_valid = r.canValid;
  out.bus_unit_speed = r.canUnitSpeed;
  out.bus_tacho_link = r.canTachoLink;
  out.bus_brake = r.canBrake;
  out.bus_headlight = r.canHeadlight;
  out.bus_signal_left = r.canSignalLeft;
  out.bus_signal_right = r.canSignalRight;
  // Splits the byte into position and flag: 0x83 gives position 3 and valid 1. The inverted mask
  // is an int, hence the cast back to a byte.
  out.bus_key_position = static_cast<uint8_t>(r.canKey & ~kKeyValidBit);
  out.bus_key_valid = (r.canKey & kKeyValidBit) != 0 ? 1 : 0;
  out.bus_speed = r.canSpeed;
  out.bus_odometer_short = r.canOdometerShort;
  // The same split on 32 bits: 0x80001388 gives a reading of 5000 and valid 1.
  out.bus_odometer = r.canOdometer & ~kOdometerValidBit;
  out.bus_odometer_valid = (r.canOdometer & kOdometerValidBit) != 0 ? 1 : 0;
  out.cspeed_valid = r.cspeedValid;
  out.cspeed_from_bus = r.cspeedType;
  out.cspeed_kmh = r.cspeed;
  return out;
}

StatusRecord StatusRecordOf(const bbk_status_t& r) {
  StatusRecord out = SampleOf(r);
  static_assert(sizeof(r.input_names) == sizeof(out.inputNames), "nine 16-byte names");
  out.inputsValid = r.inputs_valid;
  std::memcpy(out.inputNames, r.input_names, sizeof(out.inputNames));
  std::memcpy(out.inputLevel, r.input_level, sizeof(out.inputLevel));
  std::memcpy(out.inputAlarmLevel, r.input_alarm_level, sizeof(out.inputAlarmLevel));
  out.alarmBits = r.alarm_bits;
  // The bus fields are carried whether or not the unit's speed was stored.
  out.canValid = r.bus_valid;
  out.canUnitSpeed = r.bus_unit_speed;
  out.canTachoLink = r.bus_tacho_link;
  out.canBrake = r.bus_brake;
  out.canHeadlight = r.bus_headlight;
  out.canSignalLeft = r.bus_signal_left;
  out.canSignalRight = r.bus_signal_right;
  // The position is masked first so that a stray top bit in it cannot pass for the flag: position
  // 0x83 with valid 0 is stored as 0x03. Any nonzero valid value sets the bit.
  out.canKey = static_cast<uint8_t>((r.bus_key_position & ~kKeyValidBit) |
                                    (r.bus_key_valid != 0 ? kKeyValidBit : 0));
  out.canSpeed = r.bus_speed;
  out.canOdometerShort = r.bus_odometer_short;
  // Packs the odometer as StatusOf unpacks it: 5000 with a valid flag becomes 0x80001388.
  out.canOdometer =
      (r.bus_odometer & ~kOdometerValidBit) | (r.bus_odometer_valid != 0 ? kOdometerValidBit : 0);
  out.cspeedValid = r.cspeed_valid;
  out.cspeedType = r.cspeed_from_bus;
  out.cspeed = Whole16(r.cspeed_kmh);
  return out;
}

// The record the legacy read exports return for the same stored alarm.
AlarmRecord AlarmRecordOf(const bbk_alarm_t& a) {
  AlarmRecord r;
  std::memset(&r, 0, sizeof(r));
  r.from = SystemTimeOf(a.start);
  r.to = SystemTimeOf(a.end);
  static_assert(sizeof(r.ainfo) == sizeof(a.text), "one text slot");
  std::memcpy(r.ainfo, a.text, sizeof(r.ainfo));
  // The whole slot is copied, so a text that fills it may lack an end. Overwriting the last byte
  // ends the string at the cost of at most that one byte.
  r.ainfo[sizeof(r.ainfo) - 1] = '\0';
  r.type = a.type;
  r.bj = a.bj;
  r.ch = a.ch;
  r.step = a.step;
  r.utf8 = a.text_is_utf8;
  return r;
}

// Only the cspeed value and its flag are added to the common fields; cspeedType stays zero.
StatusRecord StatusRecordOfCamera(const bbk_camera_status_t& s) {
  StatusRecord out = SampleOf(s);
  out.cspeedValid = s.cspeed_valid;
  out.cspeed = Whole16(s.cspeed_kmh);
  return out;
}

// The camera read fills each text slot with a NUL inside it and zeros
// after, as the cursor's slots of the same sizes hold them.
BwcEventRecord BwcEventRecordOf(const bbk_camera_event_t& e) {
  BwcEventRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = SystemTimeOf(e.time);
  r.ctype = e.category;
  r.mtype = e.main_type;
  r.stype = e.sub_type;
  r.race = e.race;
  // The copies below take their length from the legacy slot, so unequal slots would be cut or read
  // past their end. Changing a size on one side alone stops the build here.
  static_assert(sizeof(r.pid) == sizeof(e.person_id) && sizeof(r.bwcs) == sizeof(e.camera_id) &&
                    sizeof(r.mdvrs) == sizeof(e.recorder_id) &&
                    sizeof(r.vehicle) == sizeof(e.vehicle) &&
                    sizeof(r.did) == sizeof(e.device_id) && sizeof(r.ekey) == sizeof(e.event_key) &&
                    sizeof(r.kinfo) == sizeof(e.info),
                "one text slot each");
  // No NUL is added, unlike in AlarmRecordOf: each slot is expected to hold its own already.
  std::memcpy(r.pid, e.person_id, sizeof(r.pid));
  std::memcpy(r.bwcs, e.camera_id, sizeof(r.bwcs));
  std::memcpy(r.mdvrs, e.recorder_id, sizeof(r.mdvrs));
  std::memcpy(r.vehicle, e.vehicle, sizeof(r.vehicle));
  std::memcpy(r.did, e.device_id, sizeof(r.did));
  std::memcpy(r.ekey, e.event_key, sizeof(r.ekey));
  std::memcpy(r.kinfo, e.info, sizeof(r.kinfo));
  return r;
}

}  // namespace tools
}  // namespace bbkconv
