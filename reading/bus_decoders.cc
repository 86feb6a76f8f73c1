#include "reading/bus_decoders.h"

#include <cstring>

#include "reading/item_fields.h"

namespace bbkconv {
namespace {

// Counters and switches are stored as doubles by some recorders, so these
// fields go through GetDouble and are truncated toward zero.
int32_t TruncatedInt32(CBson& item, const char* name) {
  return static_cast<int32_t>(TruncatedDouble(item.GetDouble(name)));
}

uint32_t LowBitsOfTruncated(CBson& item, const char* name) {
  return static_cast<uint32_t>(TruncatedDouble(item.GetDouble(name)));
}

template <typename Record>
void Append(uintptr_t user, const Record& record) {
  reinterpret_cast<std::vector<Record>*>(user)->push_back(record);
}

}  // namespace

TransitBusRecord DecodeTransitBusRecord(CBson& item) {
  TransitBusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = TimeField(item, "time");
  r.vehicleSpeed = item.GetDouble("vehicleSpeed");
  r.engineSpeed = item.GetDouble("engineSpeed");
  r.vehicleTotalDistance = item.GetDouble("vehicleTotalDistance");
  r.engineTotalRunTime = item.GetDouble("engineTotalRunTime");
  r.engineCoolantTemp = item.GetDouble("engineCoolantTemp");
  r.batteryVoltage = item.GetDouble("batteryVoltage");
  r.engineLoad = item.GetDouble("engineLoad");
  r.acceleratorPedal = item.GetDouble("acceleratorPedal");
  r.clutchSwitch = item.GetInt("clutchSwitch");
  r.brakeSwitch = item.GetInt("brakeSwitch");
  r.handBrakeSwitch = item.GetInt("handBrakeSwitch");
  r.instantaneousFuelConsumption = item.GetDouble("instantaneousFuelConsumption");
  r.fuelEconomyMeasure = item.GetDouble("fuelEconomyMeasure");
  r.engineOilPressuse = item.GetDouble("engineOilPressuse");
  r.totalFuelUsed = item.GetDouble("totalFuelUsed");
  r.transitRunStatus = TruncatedInt32(item, "transitRunStatus");
  r.crimeAlarm = TruncatedInt32(item, "crimeAlarm");
  r.transissionCurrentGear = TruncatedInt32(item, "transissionCurrentGear");
  r.fire = TruncatedInt32(item, "fire");
  r.frontBikeRackDeployed = TruncatedInt32(item, "frontBikeRackDeployed");
  r.frontDoorLocked = TruncatedInt32(item, "frontDoorLocked");
  r.hazardSwitch = TruncatedInt32(item, "hazardSwitch");
  r.kneelRaiseStatus = TruncatedInt32(item, "kneelRaiseStatus");
  r.rampInterlock = TruncatedInt32(item, "rampInterlock");
  r.rearDoorLocked = TruncatedInt32(item, "rearDoorLocked");
  r.stopRequest = TruncatedInt32(item, "stopRequest");
  r.odoMeter = TruncatedDouble(item.GetDouble("odoMeter"));
  r.leftSignal = item.GetInt("leftSignal");
  r.rightSignal = item.GetInt("rightSignal");
  r.seatBelt = item.GetInt("seatBelt");
  r.wipers = item.GetInt("wipers");
  r.lowBrakeAir = item.GetInt("lowBrakeAir");
  r.lowSecondAir = item.GetInt("lowSecondAir");
  r.hydraulicLevelLow = item.GetDouble("hydraulicLevelLow");
  r.noChargeWarning = item.GetInt("noChargeWarning");
  r.enableRampInterlock = item.GetInt("enableRampInterlock");
  r.headLight = item.GetInt("headLight");
  r.tailLight = item.GetInt("tailLight");
  r.systemV12 = item.GetDouble("systemV12");
  r.systemV24 = item.GetDouble("systemV24");
  return r;
}

CarBusRecord DecodeCarBusRecord(CBson& item) {
  CarBusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = TimeField(item, "time");
  r.gearPosition = LowBitsOfTruncated(item, "gearPosition");
  r.speed = LowBitsOfTruncated(item, "speed");
  r.footBrake = LowBitsOfTruncated(item, "footBrake");
  r.accelerator = LowBitsOfTruncated(item, "accelerator");
  r.mileage = LowBitsOfTruncated(item, "mileage");
  r.rpm = LowBitsOfTruncated(item, "rpm");
  r.fuelConsumption = LowBitsOfTruncated(item, "fuelConsumption");
  r.brakePedal = LowBitsOfTruncated(item, "brakePedal");
  r.coolantTemp = static_cast<uint32_t>(item.GetInt("coolantTemp"));
  return r;
}

ObdRecord DecodeObdRecord(CBson& item) {
  ObdRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = TimeField(item, "time");
  r.Engline_rpm = static_cast<uint32_t>(item.GetLong("Engline_rpm"));
  r.Speed = static_cast<uint32_t>(item.GetLong("Speed"));
  r.Vehicles_travel = static_cast<uint32_t>(item.GetLong("Vehicles_travel"));
  r.Gross_vehicle_range = static_cast<uint32_t>(item.GetLong("Gross_vehicle_range"));
  r.Fuel_charge = static_cast<uint32_t>(item.GetLong("Fuel_charge"));
  r.Fuel_consumption = static_cast<uint32_t>(item.GetLong("Fuel_consumption"));
  r.Average_Fuel_consumption = static_cast<uint32_t>(item.GetLong("Average_Fuel_consumption"));
  r.Total_burnoff = static_cast<uint32_t>(item.GetLong("Total_burnoff"));
  r.Intake_pressure = static_cast<uint32_t>(item.GetLong("Intake_pressure"));
  r.Oil_pressure = static_cast<uint32_t>(item.GetLong("Oil_pressure"));
  r.Actual_comm_rail_pressure = static_cast<uint32_t>(item.GetLong("Actual_comm_rail_pressure"));
  r.Comm_rail_pressure_target_v = static_cast<uint32_t>(item.GetLong("Comm_rail_pressure_target_v"));
  r.Main_spray_duration = static_cast<uint32_t>(item.GetLong("Main_spray_duration"));
  r.Spray_duration_1 = static_cast<uint32_t>(item.GetLong("Spray_duration_1"));
  r.Intake_temperature = item.GetDouble("Intake_temperature");
  r.Coolant_temperature = item.GetDouble("Coolant_temperature");
  r.Hand_break_stat = static_cast<uint8_t>(item.GetLong("Hand_break_stat"));
  r.Normal_break_stat = static_cast<uint8_t>(item.GetInt("Normal_break_stat"));
  r.Normal_accelerator = static_cast<uint8_t>(item.GetInt("Normal_accelerator"));
  return r;
}

void DecodeTransitBusItem(CBson* item, uintptr_t user) {
  if (user != 0) Append(user, DecodeTransitBusRecord(*item));
}

void DecodeCarBusItem(CBson* item, uintptr_t user) {
  if (user != 0) Append(user, DecodeCarBusRecord(*item));
}

void DecodeObdItem(CBson* item, uintptr_t user) { Append(user, DecodeObdRecord(*item)); }

}  // namespace bbkconv
