/*
 * Turns the C interface's record structs into the legacy records, one FromC function for each
 * kind. Each clears the whole output first and then assigns field by field, so a legacy member
 * that is not assigned reads as zero. Texts go over as whole slots, times through FromCTime, and a
 * status record's speeds and courses are rounded and clamped to 16 bits. Nothing here reports an
 * error, and no state is kept between calls.
 */
#include "capi/record_input.h"

#include <cmath>
#include <cstring>

namespace bbkconv {
namespace {

constexpr uint32_t kOdometerValidBit = 0x80000000u;
constexpr uint8_t kKeyValidBit = 0x80;
constexpr double kLargestWhole16 = 65535.0;

// The date is not checked. SYSTEMTIME's wDayOfWeek is not assigned and stays 0 from the
// initialisation.
SYSTEMTIME FromCTime(const bbk_time_t& time) {
  SYSTEMTIME out{};
  out.wYear = time.year;
  out.wMonth = time.month;
  out.wDay = time.day;
  out.wHour = time.hour;
  out.wMinute = time.minute;
  out.wSecond = time.second;
  out.wMilliseconds = time.millisecond;
  return out;
}

// The legacy records hold speeds and courses as 16-bit whole numbers.
uint16_t Whole16(double value) {
  if (!(value > 0.0)) return 0;  // NaN too
  // Compared as a double before the cast, since a value beyond 16 bits would not survive it: 70000
  // and infinity both give 65535.
  if (value >= kLargestWhole16) return UINT16_MAX;
  // Rounds halves away from zero: 54.5 gives 55 and 0.4 gives 0. The largest value left, just
  // under 65535, still rounds to a number that fits.
  return static_cast<uint16_t>(std::lround(value));
}

// Copies a C text array into a legacy slot of the same size.
template <size_t N>
void CopySlot(const char (&from)[N], char (&to)[N]) {
  // N is deduced from both arrays, so slots of different sizes do not compile. All N bytes are
  // copied and no NUL is added, so the text must bring its own.
  std::memcpy(to, from, N);
}

void TakePosition(const bbk_status_t& r, StatusRecord* out) {
  out->gpsValid = r.position_valid;
  // The recorder stores the "gps" pair as longitude, latitude.
  out->gps0 = r.longitude_deg;
  out->gps1 = r.latitude_deg;
  out->speed = Whole16(r.speed_kmh);
  out->speedUnit = r.speed_unit;
  out->direction = Whole16(r.course_deg);
  out->cspeedValid = r.cspeed_valid;
  out->cspeedType = r.cspeed_from_bus;
  out->cspeed = Whole16(r.cspeed_kmh);
}

void TakeSensors(const bbk_status_t& r, StatusRecord* out) {
  out->voltageValid = r.voltage_valid;
  out->tempUnit = r.temperature_unit;
  out->voltage = static_cast<float>(r.voltage_v);
  out->tempInValid = r.temperature_inside_valid;
  out->tempIn = static_cast<float>(r.temperature_inside_c);
  out->tempOutValid = r.temperature_outside_valid;
  out->tempOut = static_cast<float>(r.temperature_outside_c);
  out->gsensorValid = r.gsensor_valid;
  out->gx = static_cast<float>(r.gsensor_x_g);
  out->gy = static_cast<float>(r.gsensor_y_g);
  out->gz = static_cast<float>(r.gsensor_z_g);
}

void TakeInputs(const bbk_status_t& r, StatusRecord* out) {
  static_assert(sizeof(r.input_names) == sizeof(out->inputNames), "nine 16-byte names");
  out->inputsValid = r.inputs_valid;
  // Each copy takes the legacy array's size in bytes, so the C array must be at least as long;
  // change the dimensions on both sides together.
  std::memcpy(out->inputNames, r.input_names, sizeof(out->inputNames));
  std::memcpy(out->inputLevel, r.input_level, sizeof(out->inputLevel));
  std::memcpy(out->inputAlarmLevel, r.input_alarm_level, sizeof(out->inputAlarmLevel));
  out->alarmBits = r.alarm_bits;
}

void TakeBus(const bbk_status_t& r, StatusRecord* out) {
  // Position and sensor values are copied whatever their flags say, but bus values are dropped
  // when the flag is 0: the fields keep the zeros that FromCStatus wrote, so the clearing must
  // come first.
  if (r.bus_valid == 0) return;
  out->canValid = 1;
  out->canUnitSpeed = r.bus_unit_speed;
  out->canTachoLink = r.bus_tacho_link;
  out->canBrake = r.bus_brake;
  out->canHeadlight = r.bus_headlight;
  out->canSignalLeft = r.bus_signal_left;
  out->canSignalRight = r.bus_signal_right;
  // The host's own bit 7 is masked off and bus_key_valid alone decides it: position 0x83 with
  // valid 0 gives 0x03, position 3 with valid 1 gives 0x83.
  out->canKey = static_cast<uint8_t>((r.bus_key_position & ~kKeyValidBit) |
                                     (r.bus_key_valid != 0 ? kKeyValidBit : 0));
  out->canSpeed = r.bus_speed;
  out->canOdometerShort = r.bus_odometer_short;
  // The same with bit 31: 0x80000005 with valid 0 gives 5, and 5 with valid 1 gives 0x80000005.
  out->canOdometer =
      (r.bus_odometer & ~kOdometerValidBit) | (r.bus_odometer_valid != 0 ? kOdometerValidBit : 0);
}

}  // namespace

void FromCStatus(const bbk_status_t& record, StatusRecord* out) {
  // Must precede the helpers, which would otherwise be wiped out. They write separate members, so
  // their order among themselves is free.
  std::memset(out, 0, sizeof(*out));
  out->time = FromCTime(record.time);
  TakePosition(record, out);
  TakeSensors(record, out);
  TakeInputs(record, out);
  TakeBus(record, out);
}

void FromCAlarm(const bbk_alarm_t& record, AlarmRecord* out) {
  std::memset(out, 0, sizeof(*out));
  out->from = FromCTime(record.start);
  out->to = FromCTime(record.end);
  // The text bytes are copied without conversion; utf8 below carries the host's word on their
  // encoding.
  CopySlot(record.text, out->ainfo);
  out->type = record.type;
  out->bj = record.bj;
  out->ch = record.ch;
  out->step = record.step;
  out->utf8 = record.text_is_utf8;
}

void FromCCameraEvent(const bbk_camera_event_t& record, BwcEventRecord* out) {
  std::memset(out, 0, sizeof(*out));
  out->time = FromCTime(record.time);
  out->race = record.race;
  out->mtype = record.main_type;
  out->stype = record.sub_type;
  out->ctype = record.category;
  CopySlot(record.person_id, out->pid);
  CopySlot(record.camera_id, out->bwcs);
  CopySlot(record.recorder_id, out->mdvrs);
  CopySlot(record.vehicle, out->vehicle);
  CopySlot(record.device_id, out->did);
  CopySlot(record.event_key, out->ekey);
  CopySlot(record.info, out->kinfo);
}

// Values go over without scaling, so the host must give them in the units the legacy record uses.
// The names differ in places: Vehicles_travel takes the trip distance and Normal_break_stat the
// foot brake.
void FromCObd(const bbk_obd_t& r, ObdRecord* out) {
  std::memset(out, 0, sizeof(*out));
  out->time = FromCTime(r.time);
  out->Engline_rpm = r.engine_rpm;
  out->Speed = r.speed;
  out->Vehicles_travel = r.trip_distance;
  out->Gross_vehicle_range = r.total_distance;
  out->Fuel_charge = r.fuel_level;
  out->Fuel_consumption = r.fuel_consumption;
  out->Average_Fuel_consumption = r.average_fuel_consumption;
  out->Total_burnoff = r.total_fuel_used;
  out->Intake_pressure = r.intake_pressure;
  out->Oil_pressure = r.oil_pressure;
  out->Actual_comm_rail_pressure = r.rail_pressure;
  out->Comm_rail_pressure_target_v = r.rail_pressure_target;
  out->Main_spray_duration = r.main_injection_duration;
  out->Spray_duration_1 = r.injection_duration_1;
  out->Intake_temperature = r.intake_temperature_c;
  out->Coolant_temperature = r.coolant_temperature_c;
  out->Hand_break_stat = r.hand_brake;
  out->Normal_break_stat = r.foot_brake;
  out->Normal_accelerator = r.accelerator;
}

void FromCCarBus(const bbk_car_bus_t& r, CarBusRecord* out) {
  std::memset(out, 0, sizeof(*out));
  out->time = FromCTime(r.time);
  out->gearPosition = r.gear_position;
  out->speed = r.speed;
  out->footBrake = r.foot_brake;
  out->accelerator = r.accelerator;
  out->mileage = r.mileage;
  out->rpm = r.engine_rpm;
  out->fuelConsumption = r.fuel_consumption;
  out->brakePedal = r.brake_pedal;
  out->coolantTemp = r.coolant_temperature;
}

// Switches and signals go over as the host's numbers, with no check and no folding to 0 and 1.
void FromCTransitBus(const bbk_transit_bus_t& r, TransitBusRecord* out) {
  std::memset(out, 0, sizeof(*out));
  out->time = FromCTime(r.time);
  out->vehicleSpeed = r.vehicle_speed;
  out->engineSpeed = r.engine_speed;
  out->vehicleTotalDistance = r.vehicle_total_distance;
  out->engineTotalRunTime = r.engine_total_run_time;
  out->engineCoolantTemp = r.engine_coolant_temperature;
  out->batteryVoltage = r.battery_voltage;
  out->engineLoad = r.engine_load;
  out->acceleratorPedal = r.accelerator_pedal;
  out->clutchSwitch = r.clutch_switch;
  out->brakeSwitch = r.brake_switch;
  out->handBrakeSwitch = r.hand_brake_switch;
  out->instantaneousFuelConsumption = r.instantaneous_fuel_consumption;
  out->fuelEconomyMeasure = r.fuel_economy;
  out->engineOilPressuse = r.engine_oil_pressure;
  out->totalFuelUsed = r.total_fuel_used;
  out->transitRunStatus = r.run_status;
  out->crimeAlarm = r.crime_alarm;
  out->transissionCurrentGear = r.current_gear;
  out->fire = r.fire;
  out->frontBikeRackDeployed = r.front_bike_rack_deployed;
  out->frontDoorLocked = r.front_door_locked;
  out->hazardSwitch = r.hazard_switch;
  out->kneelRaiseStatus = r.kneel_raise_status;
  out->rampInterlock = r.ramp_interlock;
  out->rearDoorLocked = r.rear_door_locked;
  out->stopRequest = r.stop_request;
  out->odoMeter = r.odometer;
  out->leftSignal = r.left_signal;
  out->rightSignal = r.right_signal;
  out->seatBelt = r.seat_belt;
  out->wipers = r.wipers;
  out->lowBrakeAir = r.low_brake_air;
  out->lowSecondAir = r.low_second_air;
  out->hydraulicLevelLow = r.hydraulic_level_low;
  out->noChargeWarning = r.no_charge_warning;
  out->enableRampInterlock = r.enable_ramp_interlock;
  out->headLight = r.headlight;
  out->tailLight = r.taillight;
  out->systemV12 = r.system_12v;
  out->systemV24 = r.system_24v;
}

void FromCPersonnel(const bbk_personnel_t& r, PinfoRecord* out) {
  std::memset(out, 0, sizeof(*out));
  CopySlot(r.person_id, out->pid);
  CopySlot(r.case_id, out->cid);
  out->mk = r.mark;
  out->pt = r.case_pt;
  out->at = r.case_at;
  // Only the two kinds that mean something survive the narrowing.
  const bool login_or_logout = r.kind == BBK_PERSONNEL_LOGIN || r.kind == BBK_PERSONNEL_LOGOUT;
  // Any other kind becomes BBK_PERSONNEL_ENTRY before the cast; a plain cast would keep only the
  // low eight bits, so that 257 would turn into 1.
  out->kind = static_cast<int8_t>(login_or_logout ? r.kind : BBK_PERSONNEL_ENTRY);
  out->time = FromCTime(r.time);
  out->cat = r.case_cat;
  out->ra = r.case_ra;
  out->esec = r.case_seconds;
}

}  // namespace bbkconv
