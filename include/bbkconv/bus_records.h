// The three vehicle-bus sample layouts: TransitBusRecord (240 bytes, 4-byte
// packing), CarBusRecord (52 bytes) and ObdRecord (96 bytes, natural
// alignment). All three are frozen host interface. Each field is named after
// the document key that carries it; values pass through unscaled, in whatever
// units the recorder reports.

#ifndef BBKCONV_BUS_RECORDS_H_
#define BBKCONV_BUS_RECORDS_H_

#include <cstddef>
#include <cstdint>

#include "bbkconv/system_time.h"

#pragma pack(push, 4)
// The pack(4) in force caps every member's alignment at 4, so the 4- and 8-byte fields follow each
// other without a gap. Where a double naturally aligns to 8, the one at offset 92 would otherwise
// move to 96 and the record would grow to 248 bytes. The record itself is then only 4-byte
// aligned, so copy a double or int64_t out by value instead of passing on a pointer to the field.
struct TransitBusRecord {
  // Fills offsets 0 to 15, as in the other two records, so the samples start at 16 in all three.
  SYSTEMTIME time;
  double vehicleSpeed;
  double engineSpeed;
  double vehicleTotalDistance;
  double engineTotalRunTime;
  double engineCoolantTemp;
  double batteryVoltage;
  double engineLoad;
  double acceleratorPedal;
  // Three 4-byte switches take offsets 80 to 91; this odd number is what puts the next double off
  // an 8-byte boundary.
  int32_t clutchSwitch;
  int32_t brakeSwitch;
  int32_t handBrakeSwitch;
  // A double at offset 92: on a 4-byte, not an 8-byte, boundary.
  double instantaneousFuelConsumption;
  double fuelEconomyMeasure;
  // The spelling is part of the interface: host source compiles against this name, and the offset
  // check below uses it too.
  double engineOilPressuse;
  double totalFuelUsed;
  // Eleven 4-byte fields run from here to stopRequest: 124 + 11 * 4 = 168, where odoMeter starts.
  int32_t transitRunStatus;
  int32_t crimeAlarm;
  int32_t transissionCurrentGear;
  int32_t fire;
  int32_t frontBikeRackDeployed;
  int32_t frontDoorLocked;
  int32_t hazardSwitch;
  int32_t kneelRaiseStatus;
  int32_t rampInterlock;
  int32_t rearDoorLocked;
  int32_t stopRequest;
  // The only 64-bit integer in the record. Narrowing it to 32 bits would pull leftSignal from 176
  // to 172 and shift everything behind it.
  int64_t odoMeter;
  int32_t leftSignal;
  int32_t rightSignal;
  int32_t seatBelt;
  int32_t wipers;
  int32_t lowBrakeAir;
  int32_t lowSecondAir;
  double hydraulicLevelLow;  // a double, not an integer flag
  int32_t noChargeWarning;
  int32_t enableRampInterlock;
  int32_t headLight;
  int32_t tailLight;
  double systemV12;
  double systemV24;
};
#pragma pack(pop)
// The total alone can't catch two fields of equal size changing places, so each field's offset is
// checked as well: swapping clutchSwitch and brakeSwitch keeps 240 bytes but fails the checks for
// 80 and 84.
static_assert(sizeof(TransitBusRecord) == 240, "TransitBusRecord is a 240-byte host layout");
static_assert(offsetof(TransitBusRecord, time) == 0);
static_assert(offsetof(TransitBusRecord, vehicleSpeed) == 16);
static_assert(offsetof(TransitBusRecord, engineSpeed) == 24);
static_assert(offsetof(TransitBusRecord, vehicleTotalDistance) == 32);
static_assert(offsetof(TransitBusRecord, engineTotalRunTime) == 40);
static_assert(offsetof(TransitBusRecord, engineCoolantTemp) == 48);
static_assert(offsetof(TransitBusRecord, batteryVoltage) == 56);
static_assert(offsetof(TransitBusRecord, engineLoad) == 64);
static_assert(offsetof(TransitBusRecord, acceleratorPedal) == 72);
static_assert(offsetof(TransitBusRecord, clutchSwitch) == 80);
static_assert(offsetof(TransitBusRecord, brakeSwitch) == 84);
static_assert(offsetof(TransitBusRecord, handBrakeSwitch) == 88);
// Fails first if the 4-byte packing is lost on a platform that aligns doubles to 8, since the
// field would then stand at 96.
static_assert(offsetof(TransitBusRecord, instantaneousFuelConsumption) == 92);
static_assert(offsetof(TransitBusRecord, fuelEconomyMeasure) == 100);
static_assert(offsetof(TransitBusRecord, engineOilPressuse) == 108);
static_assert(offsetof(TransitBusRecord, totalFuelUsed) == 116);
static_assert(offsetof(TransitBusRecord, transitRunStatus) == 124);
static_assert(offsetof(TransitBusRecord, crimeAlarm) == 128);
static_assert(offsetof(TransitBusRecord, transissionCurrentGear) == 132);
static_assert(offsetof(TransitBusRecord, fire) == 136);
static_assert(offsetof(TransitBusRecord, frontBikeRackDeployed) == 140);
static_assert(offsetof(TransitBusRecord, frontDoorLocked) == 144);
static_assert(offsetof(TransitBusRecord, hazardSwitch) == 148);
static_assert(offsetof(TransitBusRecord, kneelRaiseStatus) == 152);
static_assert(offsetof(TransitBusRecord, rampInterlock) == 156);
static_assert(offsetof(TransitBusRecord, rearDoorLocked) == 160);
static_assert(offsetof(TransitBusRecord, stopRequest) == 164);
static_assert(offsetof(TransitBusRecord, odoMeter) == 168);
static_assert(offsetof(TransitBusRecord, leftSignal) == 176);
static_assert(offsetof(TransitBusRecord, rightSignal) == 180);
static_assert(offsetof(TransitBusRecord, seatBelt) == 184);
static_assert(offsetof(TransitBusRecord, wipers) == 188);
static_assert(offsetof(TransitBusRecord, lowBrakeAir) == 192);
static_assert(offsetof(TransitBusRecord, lowSecondAir) == 196);
static_assert(offsetof(TransitBusRecord, hydraulicLevelLow) == 200);
static_assert(offsetof(TransitBusRecord, noChargeWarning) == 208);
static_assert(offsetof(TransitBusRecord, enableRampInterlock) == 212);
static_assert(offsetof(TransitBusRecord, headLight) == 216);
static_assert(offsetof(TransitBusRecord, tailLight) == 220);
static_assert(offsetof(TransitBusRecord, systemV12) == 224);
static_assert(offsetof(TransitBusRecord, systemV24) == 232);

// Declared after the pack(pop), yet it needs no packing: nine 4-byte values follow the 16-byte
// time, 16 + 9 * 4 = 52, with no padding inside or at the end. Speed and rpm are unsigned integers
// here but doubles in TransitBusRecord, so values must be converted field by field between the
// two.
struct CarBusRecord {
  SYSTEMTIME time;
  uint32_t gearPosition;
  uint32_t speed;
  uint32_t footBrake;
  uint32_t accelerator;
  uint32_t mileage;
  uint32_t rpm;
  uint32_t fuelConsumption;
  uint32_t brakePedal;
  uint32_t coolantTemp;
};
static_assert(sizeof(CarBusRecord) == 52, "CarBusRecord is a 52-byte host layout");
static_assert(offsetof(CarBusRecord, time) == 0);
static_assert(offsetof(CarBusRecord, gearPosition) == 16);
static_assert(offsetof(CarBusRecord, speed) == 20);
static_assert(offsetof(CarBusRecord, footBrake) == 24);
static_assert(offsetof(CarBusRecord, accelerator) == 28);
static_assert(offsetof(CarBusRecord, mileage) == 32);
static_assert(offsetof(CarBusRecord, rpm) == 36);
static_assert(offsetof(CarBusRecord, fuelConsumption) == 40);
static_assert(offsetof(CarBusRecord, brakePedal) == 44);
static_assert(offsetof(CarBusRecord, coolantTemp) == 48);

// Natural alignment: the compiler adds 5 padding bytes after
// Normal_accelerator (offsets 91 to 95), which the library never reads.
struct ObdRecord {
  SYSTEMTIME time;
  uint32_t Engline_rpm;
  uint32_t Speed;
  uint32_t Vehicles_travel;
  uint32_t Gross_vehicle_range;
  uint32_t Fuel_charge;
  uint32_t Fuel_consumption;
  uint32_t Average_Fuel_consumption;
  uint32_t Total_burnoff;
  uint32_t Intake_pressure;
  uint32_t Oil_pressure;
  uint32_t Actual_comm_rail_pressure;
  uint32_t Comm_rail_pressure_target_v;
  uint32_t Main_spray_duration;
  uint32_t Spray_duration_1;
  // Fourteen 4-byte fields end at 16 + 14 * 4 = 72, a multiple of 8, so this double needs no
  // padding before it. One more 4-byte field above would open a gap and move both temperatures.
  double Intake_temperature;
  double Coolant_temperature;
  // Three single bytes end the data at offset 91. Padding bytes have no dependable value, so
  // compare records by field, not with memcmp.
  uint8_t Hand_break_stat;
  uint8_t Normal_break_stat;
  uint8_t Normal_accelerator;
};
// The size is 91 rounded up to the 8-byte alignment of double. Under 4-byte packing it would be
// 92, so this also guards against the packing above leaking down here.
static_assert(sizeof(ObdRecord) == 96, "ObdRecord is a 96-byte host layout");
static_assert(offsetof(ObdRecord, time) == 0);
static_assert(offsetof(ObdRecord, Engline_rpm) == 16);
static_assert(offsetof(ObdRecord, Speed) == 20);
static_assert(offsetof(ObdRecord, Vehicles_travel) == 24);
static_assert(offsetof(ObdRecord, Gross_vehicle_range) == 28);
static_assert(offsetof(ObdRecord, Fuel_charge) == 32);
static_assert(offsetof(ObdRecord, Fuel_consumption) == 36);
static_assert(offsetof(ObdRecord, Average_Fuel_consumption) == 40);
static_assert(offsetof(ObdRecord, Total_burnoff) == 44);
static_assert(offsetof(ObdRecord, Intake_pressure) == 48);
static_assert(offsetof(ObdRecord, Oil_pressure) == 52);
static_assert(offsetof(ObdRecord, Actual_comm_rail_pressure) == 56);
static_assert(offsetof(ObdRecord, Comm_rail_pressure_target_v) == 60);
static_assert(offsetof(ObdRecord, Main_spray_duration) == 64);
static_assert(offsetof(ObdRecord, Spray_duration_1) == 68);
static_assert(offsetof(ObdRecord, Intake_temperature) == 72);
static_assert(offsetof(ObdRecord, Coolant_temperature) == 80);
static_assert(offsetof(ObdRecord, Hand_break_stat) == 88);
static_assert(offsetof(ObdRecord, Normal_break_stat) == 89);
// Pins the last field. A further one-byte field would fit in the padding at 91 and leave the size
// at 96, so the size check wouldn't notice it; give any new field its own offset check.
static_assert(offsetof(ObdRecord, Normal_accelerator) == 90);

#endif  // BBKCONV_BUS_RECORDS_H_
