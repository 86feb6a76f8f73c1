// The key tables of the vehicle-bus documents: one per record family, each
// entry a document key, the record field it carries and how a reader turns
// the stored value into that field. The encoder writes the keys in table
// order; the decoder looks each one up.
//
// vehicle_bus_document := "time" string, then every field of the record in
//   offset order under its own name, none ever left out; the stored type
//   follows the field's type:
//   SYSTEMTIME as string; double as double; int32_t as int32; int64_t as
//   int64; uint32_t as the int32 of the same bits; uint8_t as int32 (0-255)
#ifndef BBKCONV_RECORDS_BUS_FIELDS_H_
#define BBKCONV_RECORDS_BUS_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bbkconv/bus_records.h"
#include "bbkconv/system_time.h"

namespace bbkconv {

// How a reader takes a field's value from a record document. The rules are
// frozen: recorders store some counters and switches as doubles, and each
// family reads them as it always has.
enum class Rule : uint8_t {
  kTimeText,         // the text parsed as a time
  kDouble,           // the number as a double
  kInt,              // the number as an int32, as the accessor's GetInt
  kLong,             // the number as the accessor's GetLong
  kTruncatedDouble,  // the number as a double, truncated toward zero
};

// The record field behind one key. Only the member matching type is set.
template <typename Record>
struct FieldSpec {
  enum class Type : uint8_t { kTime, kDouble, kInt32, kInt64, kUint32, kUint8 };
  union Member {
    constexpr explicit Member(SYSTEMTIME Record::*m) : time(m) {}
    constexpr explicit Member(double Record::*m) : real(m) {}
    constexpr explicit Member(int32_t Record::*m) : int32(m) {}
    constexpr explicit Member(int64_t Record::*m) : int64(m) {}
    constexpr explicit Member(uint32_t Record::*m) : uint32(m) {}
    constexpr explicit Member(uint8_t Record::*m) : uint8(m) {}
    SYSTEMTIME Record::*time;
    double Record::*real;
    int32_t Record::*int32;
    int64_t Record::*int64;
    uint32_t Record::*uint32;
    uint8_t Record::*uint8;
  };

  constexpr FieldSpec(const char* k, SYSTEMTIME Record::*m, Rule r)
      : key(k), type(Type::kTime), rule(r), member(m) {}
  constexpr FieldSpec(const char* k, double Record::*m, Rule r)
      : key(k), type(Type::kDouble), rule(r), member(m) {}
  constexpr FieldSpec(const char* k, int32_t Record::*m, Rule r)
      : key(k), type(Type::kInt32), rule(r), member(m) {}
  constexpr FieldSpec(const char* k, int64_t Record::*m, Rule r)
      : key(k), type(Type::kInt64), rule(r), member(m) {}
  constexpr FieldSpec(const char* k, uint32_t Record::*m, Rule r)
      : key(k), type(Type::kUint32), rule(r), member(m) {}
  constexpr FieldSpec(const char* k, uint8_t Record::*m, Rule r)
      : key(k), type(Type::kUint8), rule(r), member(m) {}

  const char* key;
  Type type;
  Rule rule;
  Member member;
};

// The value of, or a new value for, the field that member names. The copy is
// byte for byte, since a field of a packed record may lie off its type's
// alignment (TransitBusRecord's doubles at offsets 92 to 116).
template <typename Record, typename T>
T LoadField(const Record& record, T Record::*member) {
  T value;
  std::memcpy(&value, &(record.*member), sizeof(value));
  return value;
}
template <typename T>
struct Exactly {
  using type = T;
};
// value converts to the field's type.
template <typename Record, typename T>
void StoreField(T Record::*member, typename Exactly<T>::type value, Record* record) {
  std::memcpy(&(record->*member), &value, sizeof(value));
}

// The pairs of field type and rule that the decoder implements.
template <typename Record>
constexpr bool IsDecodable(const FieldSpec<Record>& field) {
  using Type = typename FieldSpec<Record>::Type;
  switch (field.type) {
    case Type::kTime: return field.rule == Rule::kTimeText;
    case Type::kDouble: return field.rule == Rule::kDouble;
    case Type::kInt64: return field.rule == Rule::kTruncatedDouble;
    case Type::kInt32: return field.rule == Rule::kInt || field.rule == Rule::kTruncatedDouble;
    case Type::kUint32:
      return field.rule == Rule::kInt || field.rule == Rule::kLong ||
             field.rule == Rule::kTruncatedDouble;
    case Type::kUint8: return field.rule == Rule::kInt || field.rule == Rule::kLong;
  }
  return false;
}

// True when the table starts with "time" and every entry is decodable.
template <typename Record, size_t N>
constexpr bool IsBusTable(const FieldSpec<Record> (&fields)[N]) {
  if (N == 0 || fields[0].type != FieldSpec<Record>::Type::kTime) return false;
  for (size_t i = 0; i < N; ++i) {
    if (!IsDecodable(fields[i])) return false;
  }
  return true;
}

// The "can" items.
inline constexpr FieldSpec<TransitBusRecord> kTransitBusFields[] = {
    {"time", &TransitBusRecord::time, Rule::kTimeText},
    {"vehicleSpeed", &TransitBusRecord::vehicleSpeed, Rule::kDouble},
    {"engineSpeed", &TransitBusRecord::engineSpeed, Rule::kDouble},
    {"vehicleTotalDistance", &TransitBusRecord::vehicleTotalDistance, Rule::kDouble},
    {"engineTotalRunTime", &TransitBusRecord::engineTotalRunTime, Rule::kDouble},
    {"engineCoolantTemp", &TransitBusRecord::engineCoolantTemp, Rule::kDouble},
    {"batteryVoltage", &TransitBusRecord::batteryVoltage, Rule::kDouble},
    {"engineLoad", &TransitBusRecord::engineLoad, Rule::kDouble},
    {"acceleratorPedal", &TransitBusRecord::acceleratorPedal, Rule::kDouble},
    {"clutchSwitch", &TransitBusRecord::clutchSwitch, Rule::kInt},
    {"brakeSwitch", &TransitBusRecord::brakeSwitch, Rule::kInt},
    {"handBrakeSwitch", &TransitBusRecord::handBrakeSwitch, Rule::kInt},
    {"instantaneousFuelConsumption", &TransitBusRecord::instantaneousFuelConsumption,
     Rule::kDouble},
    {"fuelEconomyMeasure", &TransitBusRecord::fuelEconomyMeasure, Rule::kDouble},
    {"engineOilPressuse", &TransitBusRecord::engineOilPressuse, Rule::kDouble},
    {"totalFuelUsed", &TransitBusRecord::totalFuelUsed, Rule::kDouble},
    {"transitRunStatus", &TransitBusRecord::transitRunStatus, Rule::kTruncatedDouble},
    {"crimeAlarm", &TransitBusRecord::crimeAlarm, Rule::kTruncatedDouble},
    {"transissionCurrentGear", &TransitBusRecord::transissionCurrentGear, Rule::kTruncatedDouble},
    {"fire", &TransitBusRecord::fire, Rule::kTruncatedDouble},
    {"frontBikeRackDeployed", &TransitBusRecord::frontBikeRackDeployed, Rule::kTruncatedDouble},
    {"frontDoorLocked", &TransitBusRecord::frontDoorLocked, Rule::kTruncatedDouble},
    {"hazardSwitch", &TransitBusRecord::hazardSwitch, Rule::kTruncatedDouble},
    {"kneelRaiseStatus", &TransitBusRecord::kneelRaiseStatus, Rule::kTruncatedDouble},
    {"rampInterlock", &TransitBusRecord::rampInterlock, Rule::kTruncatedDouble},
    {"rearDoorLocked", &TransitBusRecord::rearDoorLocked, Rule::kTruncatedDouble},
    {"stopRequest", &TransitBusRecord::stopRequest, Rule::kTruncatedDouble},
    {"odoMeter", &TransitBusRecord::odoMeter, Rule::kTruncatedDouble},
    {"leftSignal", &TransitBusRecord::leftSignal, Rule::kInt},
    {"rightSignal", &TransitBusRecord::rightSignal, Rule::kInt},
    {"seatBelt", &TransitBusRecord::seatBelt, Rule::kInt},
    {"wipers", &TransitBusRecord::wipers, Rule::kInt},
    {"lowBrakeAir", &TransitBusRecord::lowBrakeAir, Rule::kInt},
    {"lowSecondAir", &TransitBusRecord::lowSecondAir, Rule::kInt},
    {"hydraulicLevelLow", &TransitBusRecord::hydraulicLevelLow, Rule::kDouble},
    {"noChargeWarning", &TransitBusRecord::noChargeWarning, Rule::kInt},
    {"enableRampInterlock", &TransitBusRecord::enableRampInterlock, Rule::kInt},
    {"headLight", &TransitBusRecord::headLight, Rule::kInt},
    {"tailLight", &TransitBusRecord::tailLight, Rule::kInt},
    {"systemV12", &TransitBusRecord::systemV12, Rule::kDouble},
    {"systemV24", &TransitBusRecord::systemV24, Rule::kDouble},
};
static_assert(IsBusTable(kTransitBusFields), "time, then 40 fields");
static_assert(sizeof(kTransitBusFields) / sizeof(kTransitBusFields[0]) == 41);

// The "hkcan" items.
inline constexpr FieldSpec<CarBusRecord> kCarBusFields[] = {
    {"time", &CarBusRecord::time, Rule::kTimeText},
    {"gearPosition", &CarBusRecord::gearPosition, Rule::kTruncatedDouble},
    {"speed", &CarBusRecord::speed, Rule::kTruncatedDouble},
    {"footBrake", &CarBusRecord::footBrake, Rule::kTruncatedDouble},
    {"accelerator", &CarBusRecord::accelerator, Rule::kTruncatedDouble},
    {"mileage", &CarBusRecord::mileage, Rule::kTruncatedDouble},
    {"rpm", &CarBusRecord::rpm, Rule::kTruncatedDouble},
    {"fuelConsumption", &CarBusRecord::fuelConsumption, Rule::kTruncatedDouble},
    {"brakePedal", &CarBusRecord::brakePedal, Rule::kTruncatedDouble},
    {"coolantTemp", &CarBusRecord::coolantTemp, Rule::kInt},
};
static_assert(IsBusTable(kCarBusFields), "time, then 9 fields");
static_assert(sizeof(kCarBusFields) / sizeof(kCarBusFields[0]) == 10);

// The "obd" items.
inline constexpr FieldSpec<ObdRecord> kObdFields[] = {
    {"time", &ObdRecord::time, Rule::kTimeText},
    {"Engline_rpm", &ObdRecord::Engline_rpm, Rule::kLong},
    {"Speed", &ObdRecord::Speed, Rule::kLong},
    {"Vehicles_travel", &ObdRecord::Vehicles_travel, Rule::kLong},
    {"Gross_vehicle_range", &ObdRecord::Gross_vehicle_range, Rule::kLong},
    {"Fuel_charge", &ObdRecord::Fuel_charge, Rule::kLong},
    {"Fuel_consumption", &ObdRecord::Fuel_consumption, Rule::kLong},
    {"Average_Fuel_consumption", &ObdRecord::Average_Fuel_consumption, Rule::kLong},
    {"Total_burnoff", &ObdRecord::Total_burnoff, Rule::kLong},
    {"Intake_pressure", &ObdRecord::Intake_pressure, Rule::kLong},
    {"Oil_pressure", &ObdRecord::Oil_pressure, Rule::kLong},
    {"Actual_comm_rail_pressure", &ObdRecord::Actual_comm_rail_pressure, Rule::kLong},
    {"Comm_rail_pressure_target_v", &ObdRecord::Comm_rail_pressure_target_v, Rule::kLong},
    {"Main_spray_duration", &ObdRecord::Main_spray_duration, Rule::kLong},
    {"Spray_duration_1", &ObdRecord::Spray_duration_1, Rule::kLong},
    {"Intake_temperature", &ObdRecord::Intake_temperature, Rule::kDouble},
    {"Coolant_temperature", &ObdRecord::Coolant_temperature, Rule::kDouble},
    {"Hand_break_stat", &ObdRecord::Hand_break_stat, Rule::kLong},
    {"Normal_break_stat", &ObdRecord::Normal_break_stat, Rule::kInt},
    {"Normal_accelerator", &ObdRecord::Normal_accelerator, Rule::kInt},
};
static_assert(IsBusTable(kObdFields), "time, then 19 fields");
static_assert(sizeof(kObdFields) / sizeof(kObdFields[0]) == 20);

}  // namespace bbkconv

#endif  // BBKCONV_RECORDS_BUS_FIELDS_H_
