#include "reading/bus_decoders.h"

#include <cstring>

#include "reading/item_fields.h"
#include "reading/record_fields.h"

namespace bbkconv {
namespace {

// Counters and switches are stored as doubles by some recorders, so these
// fields are read as doubles and truncated toward zero.
int32_t TruncatedInt32(double value) { return static_cast<int32_t>(TruncatedDouble(value)); }

uint32_t LowBitsOfTruncated(double value) { return static_cast<uint32_t>(TruncatedDouble(value)); }

enum TransitField : uint8_t {
  kTransitTime,
  kTransitVehicleSpeed,
  kTransitEngineSpeed,
  kTransitVehicleTotalDistance,
  kTransitEngineTotalRunTime,
  kTransitEngineCoolantTemp,
  kTransitBatteryVoltage,
  kTransitEngineLoad,
  kTransitAcceleratorPedal,
  kTransitClutchSwitch,
  kTransitBrakeSwitch,
  kTransitHandBrakeSwitch,
  kTransitInstantaneousFuelConsumption,
  kTransitFuelEconomyMeasure,
  kTransitEngineOilPressuse,
  kTransitTotalFuelUsed,
  kTransitTransitRunStatus,
  kTransitCrimeAlarm,
  kTransitTransissionCurrentGear,
  kTransitFire,
  kTransitFrontBikeRackDeployed,
  kTransitFrontDoorLocked,
  kTransitHazardSwitch,
  kTransitKneelRaiseStatus,
  kTransitRampInterlock,
  kTransitRearDoorLocked,
  kTransitStopRequest,
  kTransitOdoMeter,
  kTransitLeftSignal,
  kTransitRightSignal,
  kTransitSeatBelt,
  kTransitWipers,
  kTransitLowBrakeAir,
  kTransitLowSecondAir,
  kTransitHydraulicLevelLow,
  kTransitNoChargeWarning,
  kTransitEnableRampInterlock,
  kTransitHeadLight,
  kTransitTailLight,
  kTransitSystemV12,
  kTransitSystemV24,
  kTransitFieldCount
};
constexpr const char* kTransitNames[kTransitFieldCount] = {
    "time", "vehicleSpeed", "engineSpeed", "vehicleTotalDistance", "engineTotalRunTime",
    "engineCoolantTemp", "batteryVoltage", "engineLoad", "acceleratorPedal", "clutchSwitch",
    "brakeSwitch", "handBrakeSwitch", "instantaneousFuelConsumption", "fuelEconomyMeasure",
    "engineOilPressuse", "totalFuelUsed", "transitRunStatus", "crimeAlarm",
    "transissionCurrentGear", "fire", "frontBikeRackDeployed", "frontDoorLocked", "hazardSwitch",
    "kneelRaiseStatus", "rampInterlock", "rearDoorLocked", "stopRequest", "odoMeter", "leftSignal",
    "rightSignal", "seatBelt", "wipers", "lowBrakeAir", "lowSecondAir", "hydraulicLevelLow",
    "noChargeWarning", "enableRampInterlock", "headLight", "tailLight", "systemV12", "systemV24"};

enum CarField : uint8_t {
  kCarTime,
  kCarGearPosition,
  kCarSpeed,
  kCarFootBrake,
  kCarAccelerator,
  kCarMileage,
  kCarRpm,
  kCarFuelConsumption,
  kCarBrakePedal,
  kCarCoolantTemp,
  kCarFieldCount
};
constexpr const char* kCarNames[kCarFieldCount] = {
    "time", "gearPosition", "speed", "footBrake", "accelerator", "mileage", "rpm",
    "fuelConsumption", "brakePedal", "coolantTemp"};

enum ObdField : uint8_t {
  kObdTime,
  kObdEnglineRpm,
  kObdSpeed,
  kObdVehiclesTravel,
  kObdGrossVehicleRange,
  kObdFuelCharge,
  kObdFuelConsumption,
  kObdAverageFuelConsumption,
  kObdTotalBurnoff,
  kObdIntakePressure,
  kObdOilPressure,
  kObdActualCommRailPressure,
  kObdCommRailPressureTargetV,
  kObdMainSprayDuration,
  kObdSprayDuration1,
  kObdIntakeTemperature,
  kObdCoolantTemperature,
  kObdHandBreakStat,
  kObdNormalBreakStat,
  kObdNormalAccelerator,
  kObdFieldCount
};
constexpr const char* kObdNames[kObdFieldCount] = {
    "time", "Engline_rpm", "Speed", "Vehicles_travel", "Gross_vehicle_range", "Fuel_charge",
    "Fuel_consumption", "Average_Fuel_consumption", "Total_burnoff", "Intake_pressure",
    "Oil_pressure", "Actual_comm_rail_pressure", "Comm_rail_pressure_target_v",
    "Main_spray_duration", "Spray_duration_1", "Intake_temperature", "Coolant_temperature",
    "Hand_break_stat", "Normal_break_stat", "Normal_accelerator"};

template <typename Record>
void Append(uintptr_t user, const Record& record) {
  reinterpret_cast<std::vector<Record>*>(user)->push_back(record);
}

}  // namespace

TransitBusRecord DecodeTransitBusRecord(CBson& item) {
  RecordFields<kTransitFieldCount> fields(item, NamesOf<kTransitFieldCount, kTransitNames>());
  TransitBusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = TimeOfText(fields.String(kTransitTime));
  r.vehicleSpeed = fields.Double(kTransitVehicleSpeed);
  r.engineSpeed = fields.Double(kTransitEngineSpeed);
  r.vehicleTotalDistance = fields.Double(kTransitVehicleTotalDistance);
  r.engineTotalRunTime = fields.Double(kTransitEngineTotalRunTime);
  r.engineCoolantTemp = fields.Double(kTransitEngineCoolantTemp);
  r.batteryVoltage = fields.Double(kTransitBatteryVoltage);
  r.engineLoad = fields.Double(kTransitEngineLoad);
  r.acceleratorPedal = fields.Double(kTransitAcceleratorPedal);
  r.clutchSwitch = fields.Int(kTransitClutchSwitch);
  r.brakeSwitch = fields.Int(kTransitBrakeSwitch);
  r.handBrakeSwitch = fields.Int(kTransitHandBrakeSwitch);
  r.instantaneousFuelConsumption = fields.Double(kTransitInstantaneousFuelConsumption);
  r.fuelEconomyMeasure = fields.Double(kTransitFuelEconomyMeasure);
  r.engineOilPressuse = fields.Double(kTransitEngineOilPressuse);
  r.totalFuelUsed = fields.Double(kTransitTotalFuelUsed);
  r.transitRunStatus = TruncatedInt32(fields.Double(kTransitTransitRunStatus));
  r.crimeAlarm = TruncatedInt32(fields.Double(kTransitCrimeAlarm));
  r.transissionCurrentGear = TruncatedInt32(fields.Double(kTransitTransissionCurrentGear));
  r.fire = TruncatedInt32(fields.Double(kTransitFire));
  r.frontBikeRackDeployed = TruncatedInt32(fields.Double(kTransitFrontBikeRackDeployed));
  r.frontDoorLocked = TruncatedInt32(fields.Double(kTransitFrontDoorLocked));
  r.hazardSwitch = TruncatedInt32(fields.Double(kTransitHazardSwitch));
  r.kneelRaiseStatus = TruncatedInt32(fields.Double(kTransitKneelRaiseStatus));
  r.rampInterlock = TruncatedInt32(fields.Double(kTransitRampInterlock));
  r.rearDoorLocked = TruncatedInt32(fields.Double(kTransitRearDoorLocked));
  r.stopRequest = TruncatedInt32(fields.Double(kTransitStopRequest));
  r.odoMeter = TruncatedDouble(fields.Double(kTransitOdoMeter));
  r.leftSignal = fields.Int(kTransitLeftSignal);
  r.rightSignal = fields.Int(kTransitRightSignal);
  r.seatBelt = fields.Int(kTransitSeatBelt);
  r.wipers = fields.Int(kTransitWipers);
  r.lowBrakeAir = fields.Int(kTransitLowBrakeAir);
  r.lowSecondAir = fields.Int(kTransitLowSecondAir);
  r.hydraulicLevelLow = fields.Double(kTransitHydraulicLevelLow);
  r.noChargeWarning = fields.Int(kTransitNoChargeWarning);
  r.enableRampInterlock = fields.Int(kTransitEnableRampInterlock);
  r.headLight = fields.Int(kTransitHeadLight);
  r.tailLight = fields.Int(kTransitTailLight);
  r.systemV12 = fields.Double(kTransitSystemV12);
  r.systemV24 = fields.Double(kTransitSystemV24);
  return r;
}

CarBusRecord DecodeCarBusRecord(CBson& item) {
  RecordFields<kCarFieldCount> fields(item, NamesOf<kCarFieldCount, kCarNames>());
  CarBusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = TimeOfText(fields.String(kCarTime));
  r.gearPosition = LowBitsOfTruncated(fields.Double(kCarGearPosition));
  r.speed = LowBitsOfTruncated(fields.Double(kCarSpeed));
  r.footBrake = LowBitsOfTruncated(fields.Double(kCarFootBrake));
  r.accelerator = LowBitsOfTruncated(fields.Double(kCarAccelerator));
  r.mileage = LowBitsOfTruncated(fields.Double(kCarMileage));
  r.rpm = LowBitsOfTruncated(fields.Double(kCarRpm));
  r.fuelConsumption = LowBitsOfTruncated(fields.Double(kCarFuelConsumption));
  r.brakePedal = LowBitsOfTruncated(fields.Double(kCarBrakePedal));
  r.coolantTemp = static_cast<uint32_t>(fields.Int(kCarCoolantTemp));
  return r;
}

ObdRecord DecodeObdRecord(CBson& item) {
  RecordFields<kObdFieldCount> fields(item, NamesOf<kObdFieldCount, kObdNames>());
  ObdRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = TimeOfText(fields.String(kObdTime));
  r.Engline_rpm = static_cast<uint32_t>(fields.Long(kObdEnglineRpm));
  r.Speed = static_cast<uint32_t>(fields.Long(kObdSpeed));
  r.Vehicles_travel = static_cast<uint32_t>(fields.Long(kObdVehiclesTravel));
  r.Gross_vehicle_range = static_cast<uint32_t>(fields.Long(kObdGrossVehicleRange));
  r.Fuel_charge = static_cast<uint32_t>(fields.Long(kObdFuelCharge));
  r.Fuel_consumption = static_cast<uint32_t>(fields.Long(kObdFuelConsumption));
  r.Average_Fuel_consumption = static_cast<uint32_t>(fields.Long(kObdAverageFuelConsumption));
  r.Total_burnoff = static_cast<uint32_t>(fields.Long(kObdTotalBurnoff));
  r.Intake_pressure = static_cast<uint32_t>(fields.Long(kObdIntakePressure));
  r.Oil_pressure = static_cast<uint32_t>(fields.Long(kObdOilPressure));
  r.Actual_comm_rail_pressure = static_cast<uint32_t>(fields.Long(kObdActualCommRailPressure));
  r.Comm_rail_pressure_target_v = static_cast<uint32_t>(fields.Long(kObdCommRailPressureTargetV));
  r.Main_spray_duration = static_cast<uint32_t>(fields.Long(kObdMainSprayDuration));
  r.Spray_duration_1 = static_cast<uint32_t>(fields.Long(kObdSprayDuration1));
  r.Intake_temperature = fields.Double(kObdIntakeTemperature);
  r.Coolant_temperature = fields.Double(kObdCoolantTemperature);
  r.Hand_break_stat = static_cast<uint8_t>(fields.Long(kObdHandBreakStat));
  r.Normal_break_stat = static_cast<uint8_t>(fields.Int(kObdNormalBreakStat));
  r.Normal_accelerator = static_cast<uint8_t>(fields.Int(kObdNormalAccelerator));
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
