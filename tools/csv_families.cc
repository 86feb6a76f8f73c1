/*
 * Defines the CSV layout of the header row and of each record family as tables of columns, each
 * giving a name, a value type, a byte offset and a size within one struct. The builder functions
 * fill the tables, mostly through two macros that take the column name from the struct member,
 * while a helper spreads the nine-input arrays over numbered columns. The public accessors keep
 * one table each, and the export and import code both use them, so the two directions agree on
 * names, order and types.
 */
#include "csv_families.h"

#include <cstddef>
#include <string>

namespace bbkconv {
namespace tools {
namespace {

// Must match the input arrays of HeaderRow and bbk_status_t: a larger number would place columns
// past the end of those arrays.
constexpr int kInputs = 9;

// The member's spelling becomes the column name, so renaming a struct member also renames its
// column in the CSV. The type is not derived from the member and must be changed by hand along
// with it.
#define BBK_COLUMN(Struct, type, field) \
  CsvColumn { #field, type, offsetof(Struct, field), sizeof(Struct::field) }
// As BBK_COLUMN, with a role that marks the columns making up a position: its validity flag, its
// latitude and its longitude.
#define BBK_ROLE_COLUMN(Struct, type, field, role) \
  CsvColumn { #field, type, offsetof(Struct, field), sizeof(Struct::field), role }

// Columns name_1 to name_9 over an array of nine slots of slot bytes.
void AddInputColumns(const std::string& name, CsvType type, size_t offset, size_t slot,
                     std::vector<CsvColumn>* columns) {
  // Column numbers start at 1 and array indexes at 0. With a slot of 1 byte, input_level_3 comes
  // from i = 2 and lies at offset + 2.
  for (int i = 0; i < kInputs; ++i) {
    columns->push_back({name + "_" + std::to_string(i + 1), type, offset + i * slot, slot});
  }
}

// All header columns are text, the date included, so it is carried as the characters in its slot
// and not converted as the kTime columns are.
std::vector<CsvColumn> BuildHeaderColumns() {
  std::vector<CsvColumn> c = {
      BBK_COLUMN(HeaderRow, CsvType::kText, terminal_id),
      BBK_COLUMN(HeaderRow, CsvType::kText, date),
      BBK_COLUMN(HeaderRow, CsvType::kText, device_cmp),
      BBK_COLUMN(HeaderRow, CsvType::kText, device_lce),
      BBK_COLUMN(HeaderRow, CsvType::kText, device_dbv),
      BBK_COLUMN(HeaderRow, CsvType::kText, device_dmcu),
  };
  // The slot size is that of one name, not of the whole array. The nine names follow the six texts
  // above, which makes 15 columns.
  AddInputColumns("input_name", CsvType::kText, offsetof(HeaderRow, input_names),
                  sizeof(HeaderRow::input_names[0]), &c);
  return c;
}

// Joins 20 leading columns, 27 for the inputs and 14 trailing ones into 61. The order of these
// steps is the order in the file, so a new member goes where its column should appear.
std::vector<CsvColumn> BuildStatusColumns() {
  using S = bbk_status_t;
  // The validity flags are columns of their own beside the values they qualify, so a reading of 0
  // can be told from a missing one only by looking at its flag.
  std::vector<CsvColumn> c = {
      BBK_COLUMN(S, CsvType::kTime, time),
      BBK_ROLE_COLUMN(S, CsvType::kU8, position_valid, CsvRole::kPositionValid),
      BBK_COLUMN(S, CsvType::kU8, voltage_valid),
      BBK_COLUMN(S, CsvType::kU8, temperature_inside_valid),
      BBK_COLUMN(S, CsvType::kU8, temperature_outside_valid),
      BBK_COLUMN(S, CsvType::kU8, gsensor_valid),
      BBK_COLUMN(S, CsvType::kU8, inputs_valid),
      BBK_COLUMN(S, CsvType::kU8, cspeed_valid),
      BBK_COLUMN(S, CsvType::kU8, cspeed_from_bus),
      BBK_ROLE_COLUMN(S, CsvType::kDouble, latitude_deg, CsvRole::kLatitude),
      BBK_ROLE_COLUMN(S, CsvType::kDouble, longitude_deg, CsvRole::kLongitude),
      BBK_COLUMN(S, CsvType::kDouble, speed_kmh),
      BBK_COLUMN(S, CsvType::kDouble, course_deg),
      BBK_COLUMN(S, CsvType::kDouble, voltage_v),
      BBK_COLUMN(S, CsvType::kDouble, temperature_inside_c),
      BBK_COLUMN(S, CsvType::kDouble, temperature_outside_c),
      BBK_COLUMN(S, CsvType::kDouble, gsensor_x_g),
      BBK_COLUMN(S, CsvType::kDouble, gsensor_y_g),
      BBK_COLUMN(S, CsvType::kDouble, gsensor_z_g),
      BBK_COLUMN(S, CsvType::kDouble, cspeed_kmh),
  };
  // Names take a whole text slot each, whereas the levels and alarm levels below are single bytes,
  // hence the slot of 1. Three calls group the columns by kind and not by input.
  AddInputColumns("input_name", CsvType::kText, offsetof(S, input_names), sizeof(S::input_names[0]),
                  &c);
  AddInputColumns("input_level", CsvType::kU8, offsetof(S, input_level), 1, &c);
  AddInputColumns("input_alarm_level", CsvType::kU8, offsetof(S, input_alarm_level), 1, &c);
  // A second list is needed because the input columns between the two parts are made by a loop and
  // cannot stand in a braced list.
  const std::vector<CsvColumn> rest = {
      BBK_COLUMN(S, CsvType::kU32, alarm_bits),
      BBK_COLUMN(S, CsvType::kU8, bus_valid),
      BBK_COLUMN(S, CsvType::kU8, bus_unit_speed),
      BBK_COLUMN(S, CsvType::kU8, bus_tacho_link),
      BBK_COLUMN(S, CsvType::kU8, bus_brake),
      BBK_COLUMN(S, CsvType::kU8, bus_headlight),
      BBK_COLUMN(S, CsvType::kU8, bus_signal_left),
      BBK_COLUMN(S, CsvType::kU8, bus_signal_right),
      BBK_COLUMN(S, CsvType::kU8, bus_key_position),
      BBK_COLUMN(S, CsvType::kU8, bus_key_valid),
      BBK_COLUMN(S, CsvType::kU8, bus_odometer_valid),
      BBK_COLUMN(S, CsvType::kU16, bus_speed),
      BBK_COLUMN(S, CsvType::kU16, bus_odometer_short),
      BBK_COLUMN(S, CsvType::kU32, bus_odometer),
  };
  c.insert(c.end(), rest.begin(), rest.end());
  return c;
}

// The text_is_utf8 flag has its own column, so what the record says about the encoding of text
// travels with it through the CSV. Start and end are two separate time columns.
std::vector<CsvColumn> BuildAlarmColumns() {
  using A = bbk_alarm_t;
  return {
      BBK_COLUMN(A, CsvType::kTime, start), BBK_COLUMN(A, CsvType::kTime, end),
      BBK_COLUMN(A, CsvType::kText, text),  BBK_COLUMN(A, CsvType::kU16, type),
      BBK_COLUMN(A, CsvType::kU8, bj),      BBK_COLUMN(A, CsvType::kU8, ch),
      BBK_COLUMN(A, CsvType::kU8, step),    BBK_COLUMN(A, CsvType::kU8, text_is_utf8),
  };
}

// Gives 41 columns: the time, 15 measured values as doubles, a 64-bit odometer and 24 states. The
// states are signed 32-bit integers even where the name suggests a plain switch, so an entry
// changed to kU8 would no longer match its 4-byte member.
std::vector<CsvColumn> BuildTransitBusColumns() {
  using T = bbk_transit_bus_t;
  return {
      BBK_COLUMN(T, CsvType::kTime, time),
      BBK_COLUMN(T, CsvType::kDouble, vehicle_speed),
      BBK_COLUMN(T, CsvType::kDouble, engine_speed),
      BBK_COLUMN(T, CsvType::kDouble, vehicle_total_distance),
      BBK_COLUMN(T, CsvType::kDouble, engine_total_run_time),
      BBK_COLUMN(T, CsvType::kDouble, engine_coolant_temperature),
      BBK_COLUMN(T, CsvType::kDouble, battery_voltage),
      BBK_COLUMN(T, CsvType::kDouble, engine_load),
      BBK_COLUMN(T, CsvType::kDouble, accelerator_pedal),
      BBK_COLUMN(T, CsvType::kDouble, instantaneous_fuel_consumption),
      BBK_COLUMN(T, CsvType::kDouble, fuel_economy),
      BBK_COLUMN(T, CsvType::kDouble, engine_oil_pressure),
      BBK_COLUMN(T, CsvType::kDouble, total_fuel_used),
      BBK_COLUMN(T, CsvType::kDouble, hydraulic_level_low),
      BBK_COLUMN(T, CsvType::kDouble, system_12v),
      BBK_COLUMN(T, CsvType::kDouble, system_24v),
      BBK_COLUMN(T, CsvType::kI64, odometer),
      BBK_COLUMN(T, CsvType::kI32, clutch_switch),
      BBK_COLUMN(T, CsvType::kI32, brake_switch),
      BBK_COLUMN(T, CsvType::kI32, hand_brake_switch),
      BBK_COLUMN(T, CsvType::kI32, run_status),
      BBK_COLUMN(T, CsvType::kI32, crime_alarm),
      BBK_COLUMN(T, CsvType::kI32, current_gear),
      BBK_COLUMN(T, CsvType::kI32, fire),
      BBK_COLUMN(T, CsvType::kI32, front_bike_rack_deployed),
      BBK_COLUMN(T, CsvType::kI32, front_door_locked),
      BBK_COLUMN(T, CsvType::kI32, hazard_switch),
      BBK_COLUMN(T, CsvType::kI32, kneel_raise_status),
      BBK_COLUMN(T, CsvType::kI32, ramp_interlock),
      BBK_COLUMN(T, CsvType::kI32, rear_door_locked),
      BBK_COLUMN(T, CsvType::kI32, stop_request),
      BBK_COLUMN(T, CsvType::kI32, left_signal),
      BBK_COLUMN(T, CsvType::kI32, right_signal),
      BBK_COLUMN(T, CsvType::kI32, seat_belt),
      BBK_COLUMN(T, CsvType::kI32, wipers),
      BBK_COLUMN(T, CsvType::kI32, low_brake_air),
      BBK_COLUMN(T, CsvType::kI32, low_second_air),
      BBK_COLUMN(T, CsvType::kI32, no_charge_warning),
      BBK_COLUMN(T, CsvType::kI32, enable_ramp_interlock),
      BBK_COLUMN(T, CsvType::kI32, headlight),
      BBK_COLUMN(T, CsvType::kI32, taillight),
  };
}

// Apart from the time, each column is an unsigned 32-bit integer, including the brake and
// accelerator values.
std::vector<CsvColumn> BuildCarBusColumns() {
  using C = bbk_car_bus_t;
  return {
      BBK_COLUMN(C, CsvType::kTime, time),       BBK_COLUMN(C, CsvType::kU32, gear_position),
      BBK_COLUMN(C, CsvType::kU32, speed),       BBK_COLUMN(C, CsvType::kU32, foot_brake),
      BBK_COLUMN(C, CsvType::kU32, accelerator), BBK_COLUMN(C, CsvType::kU32, mileage),
      BBK_COLUMN(C, CsvType::kU32, engine_rpm),  BBK_COLUMN(C, CsvType::kU32, fuel_consumption),
      BBK_COLUMN(C, CsvType::kU32, brake_pedal), BBK_COLUMN(C, CsvType::kU32, coolant_temperature),
  };
}

// Shares names such as foot_brake and accelerator with the car bus table, but here they are single
// bytes and there 32-bit values, so entries cannot be copied from one table to the other
// unchanged. The two temperatures are doubles.
std::vector<CsvColumn> BuildObdColumns() {
  using O = bbk_obd_t;
  return {
      BBK_COLUMN(O, CsvType::kTime, time),
      BBK_COLUMN(O, CsvType::kU32, engine_rpm),
      BBK_COLUMN(O, CsvType::kU32, speed),
      BBK_COLUMN(O, CsvType::kU32, trip_distance),
      BBK_COLUMN(O, CsvType::kU32, total_distance),
      BBK_COLUMN(O, CsvType::kU32, fuel_level),
      BBK_COLUMN(O, CsvType::kU32, fuel_consumption),
      BBK_COLUMN(O, CsvType::kU32, average_fuel_consumption),
      BBK_COLUMN(O, CsvType::kU32, total_fuel_used),
      BBK_COLUMN(O, CsvType::kU32, intake_pressure),
      BBK_COLUMN(O, CsvType::kU32, oil_pressure),
      BBK_COLUMN(O, CsvType::kU32, rail_pressure),
      BBK_COLUMN(O, CsvType::kU32, rail_pressure_target),
      BBK_COLUMN(O, CsvType::kU32, main_injection_duration),
      BBK_COLUMN(O, CsvType::kU32, injection_duration_1),
      BBK_COLUMN(O, CsvType::kDouble, intake_temperature_c),
      BBK_COLUMN(O, CsvType::kDouble, coolant_temperature_c),
      BBK_COLUMN(O, CsvType::kU8, hand_brake),
      BBK_COLUMN(O, CsvType::kU8, foot_brake),
      BBK_COLUMN(O, CsvType::kU8, accelerator),
  };
}

// Mixes signed and unsigned bytes, and the choice matters for high values: the byte 0xFF is -1 as
// kI8 and 255 as kU8.
std::vector<CsvColumn> BuildPersonnelColumns() {
  using P = bbk_personnel_t;
  return {
      BBK_COLUMN(P, CsvType::kTime, time),    BBK_COLUMN(P, CsvType::kText, person_id),
      BBK_COLUMN(P, CsvType::kText, case_id), BBK_COLUMN(P, CsvType::kI32, kind),
      BBK_COLUMN(P, CsvType::kI8, mark),      BBK_COLUMN(P, CsvType::kI8, case_pt),
      BBK_COLUMN(P, CsvType::kI8, case_at),   BBK_COLUMN(P, CsvType::kU8, case_cat),
      BBK_COLUMN(P, CsvType::kU8, case_ra),   BBK_COLUMN(P, CsvType::kU16, case_seconds),
  };
}

// The numeric codes stay numbers and the identifiers are text slots, each as long as its member in
// bbk_camera_event_t.
std::vector<CsvColumn> BuildCameraEventColumns() {
  using E = bbk_camera_event_t;
  return {
      BBK_COLUMN(E, CsvType::kTime, time),      BBK_COLUMN(E, CsvType::kU32, category),
      BBK_COLUMN(E, CsvType::kU16, main_type),  BBK_COLUMN(E, CsvType::kU16, sub_type),
      BBK_COLUMN(E, CsvType::kU8, race),        BBK_COLUMN(E, CsvType::kText, person_id),
      BBK_COLUMN(E, CsvType::kText, camera_id), BBK_COLUMN(E, CsvType::kText, recorder_id),
      BBK_COLUMN(E, CsvType::kText, vehicle),   BBK_COLUMN(E, CsvType::kText, device_id),
      BBK_COLUMN(E, CsvType::kText, event_key), BBK_COLUMN(E, CsvType::kText, info),
  };
}

#undef BBK_ROLE_COLUMN
#undef BBK_COLUMN

}  // namespace

// Each table is built once, on first use, and never changed.
const std::vector<CsvColumn>& HeaderColumns() {
  // Initialization of a function-local static is thread-safe in C++, so concurrent first calls
  // still see one finished table. Callers may keep the reference, since it does not change between
  // calls.
  static const std::vector<CsvColumn> columns = BuildHeaderColumns();
  return columns;
}
// WriteDayCsvs and ReadDayCsvs both ask here, so one edit to the builder changes the writing and
// the reading side together. CSVs written before such an edit keep their old columns.
const std::vector<CsvColumn>& StatusColumns() {
  static const std::vector<CsvColumn> columns = BuildStatusColumns();
  return columns;
}
const std::vector<CsvColumn>& AlarmColumns() {
  static const std::vector<CsvColumn> columns = BuildAlarmColumns();
  return columns;
}
const std::vector<CsvColumn>& TransitBusColumns() {
  static const std::vector<CsvColumn> columns = BuildTransitBusColumns();
  return columns;
}
// The returned vector does not name the struct it describes; its offsets fit bbk_car_bus_t and no
// other record.
const std::vector<CsvColumn>& CarBusColumns() {
  static const std::vector<CsvColumn> columns = BuildCarBusColumns();
  return columns;
}
const std::vector<CsvColumn>& ObdColumns() {
  static const std::vector<CsvColumn> columns = BuildObdColumns();
  return columns;
}
const std::vector<CsvColumn>& PersonnelColumns() {
  static const std::vector<CsvColumn> columns = BuildPersonnelColumns();
  return columns;
}
// Goes with CsvDay::events, which the export fills from the BBK_RECORDS_STATUS_CAMERA_EVENT
// family.
const std::vector<CsvColumn>& CameraEventColumns() {
  static const std::vector<CsvColumn> columns = BuildCameraEventColumns();
  return columns;
}

}  // namespace tools
}  // namespace bbkconv
