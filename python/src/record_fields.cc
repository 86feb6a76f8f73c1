// The record families' columns.
#include "record_fields.h"

#include <utility>

#include <bbkconv/bbk.h>

// One field of struct R: its offset and its size in bytes.
#define BBK_FIELD(R, name, kind, member) \
  Field { name, FieldKind::kind, offsetof(R, member), sizeof(std::declval<R&>().member) }

namespace bbkconv_python {
namespace {

// The time and the position fields that status and camera samples share.
template <typename R>
void AddSampleFields(std::vector<Field>* fields) {
  // Appending leaves the caller free to put more columns after these 18. R supplies each offset
  // and size, so one list fits both structs even where their layouts differ, but a member missing
  // from either stops the build. The macro does not check the kind against the member's type: a
  // kFloat entry must name an 8-byte double, or its bits would be taken for another number. Column
  // names drop the C member's unit, so speed_kmh becomes speed.
  fields->insert(
      fields->end(),
      {BBK_FIELD(R, "time", kTime, time), BBK_FIELD(R, "position_valid", kBool, position_valid),
       BBK_FIELD(R, "latitude", kFloat, latitude_deg),
       BBK_FIELD(R, "longitude", kFloat, longitude_deg), BBK_FIELD(R, "speed", kFloat, speed_kmh),
       BBK_FIELD(R, "course", kFloat, course_deg),
       BBK_FIELD(R, "voltage_valid", kBool, voltage_valid),
       BBK_FIELD(R, "voltage", kFloat, voltage_v),
       BBK_FIELD(R, "temperature_inside_valid", kBool, temperature_inside_valid),
       BBK_FIELD(R, "temperature_inside", kFloat, temperature_inside_c),
       BBK_FIELD(R, "temperature_outside_valid", kBool, temperature_outside_valid),
       BBK_FIELD(R, "temperature_outside", kFloat, temperature_outside_c),
       BBK_FIELD(R, "gsensor_valid", kBool, gsensor_valid),
       BBK_FIELD(R, "gsensor_x", kFloat, gsensor_x_g),
       BBK_FIELD(R, "gsensor_y", kFloat, gsensor_y_g),
       BBK_FIELD(R, "gsensor_z", kFloat, gsensor_z_g),
       BBK_FIELD(R, "cspeed_valid", kBool, cspeed_valid),
       BBK_FIELD(R, "cspeed", kFloat, cspeed_kmh)});
}

// Joins four groups into one table: the 18 shared sample columns, 2 flags of its own, 27 input
// columns (3 for each of 9 inputs) and 14 for the alarm bits and the vehicle bus, 61 in all.
std::vector<Field> StatusFields() {
  using R = bbk_status_t;
  std::vector<Field> fields;
  AddSampleFields<R>(&fields);
  // From here on the members exist in bbk_status_t but are not in the shared list, so they must
  // stay out of AddSampleFields, which is also built for bbk_camera_status_t.
  fields.push_back(BBK_FIELD(R, "cspeed_from_bus", kBool, cspeed_from_bus));
  fields.push_back(BBK_FIELD(R, "inputs_valid", kBool, inputs_valid));
  // Array members get one column per element, since a Field describes a single value. Columns
  // count from 1 and the arrays from 0: i = 0 gives input_1 from element 0, i = 8 gives input_9
  // from element 8. The bound has to match the array lengths, as nothing checks an offset worked
  // out by hand.
  for (int i = 0; i < 9; ++i) {
    const std::string n = std::to_string(i + 1);
    const size_t at = static_cast<size_t>(i);
    // The offset adds the bare index and the size is a literal 1, which holds only for one-byte
    // elements: input_4 lies 3 bytes past the start of input_level. With wider elements both the
    // step and the size would have to change, here and for the alarm levels.
    fields.push_back({"input_" + n, FieldKind::kUnsigned, offsetof(R, input_level) + at, 1});
    fields.push_back(
        {"input_alarm_level_" + n, FieldKind::kUnsigned, offsetof(R, input_alarm_level) + at, 1});
    // Each name is a row of a two-dimensional char array, so the step is the row's full size:
    // input_name_3 starts two rows in. The size covers the whole row, its NUL included. sizeof
    // does not evaluate its operand, so the member can be named without a record at hand.
    fields.push_back({"input_name_" + n, FieldKind::kText,
                      offsetof(R, input_names) + at * sizeof(R::input_names[0]),
                      sizeof(R::input_names[0])});
  }
  // alarm_bits stays one unsigned number, not a column per bit. The bus switches such as bus_brake
  // are kUnsigned too, which keeps their stored numbers, while only the members that say whether
  // others are valid are kBool and reduce to zero or not.
  fields.insert(fields.end(), {BBK_FIELD(R, "alarm_bits", kUnsigned, alarm_bits),
                               BBK_FIELD(R, "bus_valid", kBool, bus_valid),
                               BBK_FIELD(R, "bus_unit_speed", kUnsigned, bus_unit_speed),
                               BBK_FIELD(R, "bus_tacho_link", kUnsigned, bus_tacho_link),
                               BBK_FIELD(R, "bus_brake", kUnsigned, bus_brake),
                               BBK_FIELD(R, "bus_headlight", kUnsigned, bus_headlight),
                               BBK_FIELD(R, "bus_signal_left", kUnsigned, bus_signal_left),
                               BBK_FIELD(R, "bus_signal_right", kUnsigned, bus_signal_right),
                               BBK_FIELD(R, "bus_key_position", kUnsigned, bus_key_position),
                               BBK_FIELD(R, "bus_key_valid", kBool, bus_key_valid),
                               BBK_FIELD(R, "bus_odometer_valid", kBool, bus_odometer_valid),
                               BBK_FIELD(R, "bus_speed", kUnsigned, bus_speed),
                               BBK_FIELD(R, "bus_odometer_short", kUnsigned, bus_odometer_short),
                               BBK_FIELD(R, "bus_odometer", kUnsigned, bus_odometer)});
  return fields;
}

// Serves both alarm families. The text is kLocaleText, unlike the kText of the other tables,
// because its character set depends on the locale. The struct's text_is_utf8 has no column here:
// the writer's AddRecords sets it on each record itself.
std::vector<Field> AlarmFields() {
  using R = bbk_alarm_t;
  return {BBK_FIELD(R, "start", kTime, start),     BBK_FIELD(R, "end", kTime, end),
          BBK_FIELD(R, "text", kLocaleText, text), BBK_FIELD(R, "type", kUnsigned, type),
          BBK_FIELD(R, "bj", kUnsigned, bj),       BBK_FIELD(R, "ch", kUnsigned, ch),
          BBK_FIELD(R, "step", kUnsigned, step)};
}

// Measured quantities are doubles and the odometer, switches and states are signed integers, so a
// negative state keeps its sign. The width of each integer comes from the struct through sizeof,
// so a member may change its width without an edit here, but a change of signedness or to floating
// point needs a new kind.
std::vector<Field> TransitFields() {
  using R = bbk_transit_bus_t;
  return {BBK_FIELD(R, "time", kTime, time),
          BBK_FIELD(R, "vehicle_speed", kFloat, vehicle_speed),
          BBK_FIELD(R, "engine_speed", kFloat, engine_speed),
          BBK_FIELD(R, "vehicle_total_distance", kFloat, vehicle_total_distance),
          BBK_FIELD(R, "engine_total_run_time", kFloat, engine_total_run_time),
          BBK_FIELD(R, "engine_coolant_temperature", kFloat, engine_coolant_temperature),
          BBK_FIELD(R, "battery_voltage", kFloat, battery_voltage),
          BBK_FIELD(R, "engine_load", kFloat, engine_load),
          BBK_FIELD(R, "accelerator_pedal", kFloat, accelerator_pedal),
          BBK_FIELD(R, "instantaneous_fuel_consumption", kFloat, instantaneous_fuel_consumption),
          BBK_FIELD(R, "fuel_economy", kFloat, fuel_economy),
          BBK_FIELD(R, "engine_oil_pressure", kFloat, engine_oil_pressure),
          BBK_FIELD(R, "total_fuel_used", kFloat, total_fuel_used),
          BBK_FIELD(R, "hydraulic_level_low", kFloat, hydraulic_level_low),
          BBK_FIELD(R, "system_12v", kFloat, system_12v),
          BBK_FIELD(R, "system_24v", kFloat, system_24v),
          BBK_FIELD(R, "odometer", kSigned, odometer),
          BBK_FIELD(R, "clutch_switch", kSigned, clutch_switch),
          BBK_FIELD(R, "brake_switch", kSigned, brake_switch),
          BBK_FIELD(R, "hand_brake_switch", kSigned, hand_brake_switch),
          BBK_FIELD(R, "run_status", kSigned, run_status),
          BBK_FIELD(R, "crime_alarm", kSigned, crime_alarm),
          BBK_FIELD(R, "current_gear", kSigned, current_gear),
          BBK_FIELD(R, "fire", kSigned, fire),
          BBK_FIELD(R, "front_bike_rack_deployed", kSigned, front_bike_rack_deployed),
          BBK_FIELD(R, "front_door_locked", kSigned, front_door_locked),
          BBK_FIELD(R, "hazard_switch", kSigned, hazard_switch),
          BBK_FIELD(R, "kneel_raise_status", kSigned, kneel_raise_status),
          BBK_FIELD(R, "ramp_interlock", kSigned, ramp_interlock),
          BBK_FIELD(R, "rear_door_locked", kSigned, rear_door_locked),
          BBK_FIELD(R, "stop_request", kSigned, stop_request),
          BBK_FIELD(R, "left_signal", kSigned, left_signal),
          BBK_FIELD(R, "right_signal", kSigned, right_signal),
          BBK_FIELD(R, "seat_belt", kSigned, seat_belt),
          BBK_FIELD(R, "wipers", kSigned, wipers),
          BBK_FIELD(R, "low_brake_air", kSigned, low_brake_air),
          BBK_FIELD(R, "low_second_air", kSigned, low_second_air),
          BBK_FIELD(R, "no_charge_warning", kSigned, no_charge_warning),
          BBK_FIELD(R, "enable_ramp_interlock", kSigned, enable_ramp_interlock),
          BBK_FIELD(R, "headlight", kSigned, headlight),
          BBK_FIELD(R, "taillight", kSigned, taillight)};
}

// Apart from the time, each column is an unsigned integer. coolant_temperature is one of them,
// though the transit and OBD tables have a column of that name as a double, so entries can't be
// copied between these tables by name alone.
std::vector<Field> CarFields() {
  using R = bbk_car_bus_t;
  return {BBK_FIELD(R, "time", kTime, time),
          BBK_FIELD(R, "gear_position", kUnsigned, gear_position),
          BBK_FIELD(R, "speed", kUnsigned, speed),
          BBK_FIELD(R, "foot_brake", kUnsigned, foot_brake),
          BBK_FIELD(R, "accelerator", kUnsigned, accelerator),
          BBK_FIELD(R, "mileage", kUnsigned, mileage),
          BBK_FIELD(R, "engine_rpm", kUnsigned, engine_rpm),
          BBK_FIELD(R, "fuel_consumption", kUnsigned, fuel_consumption),
          BBK_FIELD(R, "brake_pedal", kUnsigned, brake_pedal),
          BBK_FIELD(R, "coolant_temperature", kUnsigned, coolant_temperature)};
}

// The two temperatures are the only doubles and lose the _c of their C members in the column
// names. The other readings are unsigned integers.
std::vector<Field> ObdFields() {
  using R = bbk_obd_t;
  return {BBK_FIELD(R, "time", kTime, time),
          BBK_FIELD(R, "engine_rpm", kUnsigned, engine_rpm),
          BBK_FIELD(R, "speed", kUnsigned, speed),
          BBK_FIELD(R, "trip_distance", kUnsigned, trip_distance),
          BBK_FIELD(R, "total_distance", kUnsigned, total_distance),
          BBK_FIELD(R, "fuel_level", kUnsigned, fuel_level),
          BBK_FIELD(R, "fuel_consumption", kUnsigned, fuel_consumption),
          BBK_FIELD(R, "average_fuel_consumption", kUnsigned, average_fuel_consumption),
          BBK_FIELD(R, "total_fuel_used", kUnsigned, total_fuel_used),
          BBK_FIELD(R, "intake_pressure", kUnsigned, intake_pressure),
          BBK_FIELD(R, "oil_pressure", kUnsigned, oil_pressure),
          BBK_FIELD(R, "rail_pressure", kUnsigned, rail_pressure),
          BBK_FIELD(R, "rail_pressure_target", kUnsigned, rail_pressure_target),
          BBK_FIELD(R, "main_injection_duration", kUnsigned, main_injection_duration),
          BBK_FIELD(R, "injection_duration_1", kUnsigned, injection_duration_1),
          BBK_FIELD(R, "intake_temperature", kFloat, intake_temperature_c),
          BBK_FIELD(R, "coolant_temperature", kFloat, coolant_temperature_c),
          BBK_FIELD(R, "hand_brake", kUnsigned, hand_brake),
          BBK_FIELD(R, "foot_brake", kUnsigned, foot_brake),
          BBK_FIELD(R, "accelerator", kUnsigned, accelerator)};
}

// Signed and unsigned members stand side by side, and the kind must follow the struct for each
// one: a one-byte member holding 0xFF is -1 as kSigned but 255 as kUnsigned.
std::vector<Field> PersonnelFields() {
  using R = bbk_personnel_t;
  return {BBK_FIELD(R, "time", kTime, time),
          BBK_FIELD(R, "person_id", kText, person_id),
          BBK_FIELD(R, "case_id", kText, case_id),
          BBK_FIELD(R, "kind", kSigned, kind),
          BBK_FIELD(R, "mark", kSigned, mark),
          BBK_FIELD(R, "case_pt", kSigned, case_pt),
          BBK_FIELD(R, "case_at", kSigned, case_at),
          BBK_FIELD(R, "case_cat", kUnsigned, case_cat),
          BBK_FIELD(R, "case_ra", kUnsigned, case_ra),
          BBK_FIELD(R, "case_seconds", kUnsigned, case_seconds)};
}

// Has no columns beyond the shared ones, so it equals the first 18 of StatusFields in name, kind
// and order. An entry added to AddSampleFields shows up in both tables.
std::vector<Field> CameraStatusFields() {
  std::vector<Field> fields;
  AddSampleFields<bbk_camera_status_t>(&fields);
  return fields;
}

// Serves both camera event families. The seven texts are kText, so UTF-8 whatever the locale. Each
// size is that of the whole char array with its NUL: a char[32] would hold at most 31 bytes of
// text.
std::vector<Field> CameraEventFields() {
  using R = bbk_camera_event_t;
  return {BBK_FIELD(R, "time", kTime, time),
          BBK_FIELD(R, "category", kUnsigned, category),
          BBK_FIELD(R, "main_type", kUnsigned, main_type),
          BBK_FIELD(R, "sub_type", kUnsigned, sub_type),
          BBK_FIELD(R, "race", kUnsigned, race),
          BBK_FIELD(R, "person_id", kText, person_id),
          BBK_FIELD(R, "camera_id", kText, camera_id),
          BBK_FIELD(R, "recorder_id", kText, recorder_id),
          BBK_FIELD(R, "vehicle", kText, vehicle),
          BBK_FIELD(R, "device_id", kText, device_id),
          BBK_FIELD(R, "event_key", kText, event_key),
          BBK_FIELD(R, "info", kText, info)};
}

}  // namespace

// Builds a new vector on each call, which the caller owns, so a caller that handles many rows
// should fetch it once, as AddRecords does. The parameter is a plain int, so a number that is no
// valid family can get here and has to be handled.
std::vector<Field> RecordFields(int family) {
  switch (family) {
    case BBK_RECORDS_STATUS: return StatusFields();
    // Two families share one case where their records have the same struct, so their tables can't
    // drift apart.
    case BBK_RECORDS_ALARM:
    case BBK_RECORDS_CAMERA_ALARM: return AlarmFields();
    case BBK_RECORDS_TRANSIT_BUS: return TransitFields();
    case BBK_RECORDS_CAR_BUS: return CarFields();
    case BBK_RECORDS_OBD: return ObdFields();
    case BBK_RECORDS_PERSONNEL: return PersonnelFields();
    case BBK_RECORDS_CAMERA_STATUS: return CameraStatusFields();
    // Reading knows both of these families, but the writer's AddTable takes only the second.
    case BBK_RECORDS_CAMERA_EVENT:
    case BBK_RECORDS_STATUS_CAMERA_EVENT: return CameraEventFields();
    // An unknown number gives no columns and no exception, so a caller that wants an error has to
    // raise it. A new family needs a case here, and one in AddTable if it can be written.
    default: return {};
  }
}

}  // namespace bbkconv_python
