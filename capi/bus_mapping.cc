/*
 * Flattens the three legacy vehicle-bus records into the plain structs that C callers receive.
 * Each function is a stateless one-way copy: it clears the target, passes the time through
 * ToCTime, then assigns the other values member by member with no scaling, range check or validity
 * test of its own. The cursor functions take these mappings as function pointers, so they share
 * one shape, a const record reference followed by the output pointer. Source and target names
 * often differ, so the assignments are what defines the pairing.
 */
#include "capi/bus_mapping.h"

#include <cstring>

#include "capi/field_mapping.h"

namespace bbkconv {

void ToCTransitBus(const TransitBusRecord& r, bbk_transit_bus_t* out) {
  // Clearing has to come first, since it covers the whole struct and would wipe the assignments if
  // it ran after them. It also lets a caller pass an uninitialised struct.
  std::memset(out, 0, sizeof(*out));
  out->time = ToCTime(r.time);
  out->vehicle_speed = r.vehicleSpeed;
  out->engine_speed = r.engineSpeed;
  out->vehicle_total_distance = r.vehicleTotalDistance;
  out->engine_total_run_time = r.engineTotalRunTime;
  out->engine_coolant_temperature = r.engineCoolantTemp;
  out->battery_voltage = r.batteryVoltage;
  out->engine_load = r.engineLoad;
  out->accelerator_pedal = r.acceleratorPedal;
  out->instantaneous_fuel_consumption = r.instantaneousFuelConsumption;
  out->fuel_economy = r.fuelEconomyMeasure;
  out->engine_oil_pressure = r.engineOilPressuse;
  out->total_fuel_used = r.totalFuelUsed;
  out->hydraulic_level_low = r.hydraulicLevelLow;
  out->system_12v = r.systemV12;
  out->system_24v = r.systemV24;
  out->odometer = r.odoMeter;
  out->clutch_switch = r.clutchSwitch;
  out->brake_switch = r.brakeSwitch;
  out->hand_brake_switch = r.handBrakeSwitch;
  out->run_status = r.transitRunStatus;
  out->crime_alarm = r.crimeAlarm;
  out->current_gear = r.transissionCurrentGear;
  out->fire = r.fire;
  out->front_bike_rack_deployed = r.frontBikeRackDeployed;
  out->front_door_locked = r.frontDoorLocked;
  out->hazard_switch = r.hazardSwitch;
  out->kneel_raise_status = r.kneelRaiseStatus;
  out->ramp_interlock = r.rampInterlock;
  out->rear_door_locked = r.rearDoorLocked;
  out->stop_request = r.stopRequest;
  out->left_signal = r.leftSignal;
  out->right_signal = r.rightSignal;
  out->seat_belt = r.seatBelt;
  out->wipers = r.wipers;
  out->low_brake_air = r.lowBrakeAir;
  out->low_second_air = r.lowSecondAir;
  out->no_charge_warning = r.noChargeWarning;
  out->enable_ramp_interlock = r.enableRampInterlock;
  out->headlight = r.headLight;
  out->taillight = r.tailLight;
}

// A member added to bbk_car_bus_t reads as zero until a line here fills it.
void ToCCarBus(const CarBusRecord& r, bbk_car_bus_t* out) {
  std::memset(out, 0, sizeof(*out));
  out->time = ToCTime(r.time);
  out->gear_position = r.gearPosition;
  out->speed = r.speed;
  out->foot_brake = r.footBrake;
  out->accelerator = r.accelerator;
  out->mileage = r.mileage;
  out->engine_rpm = r.rpm;
  out->fuel_consumption = r.fuelConsumption;
  out->brake_pedal = r.brakePedal;
  out->coolant_temperature = r.coolantTemp;
}

// Pair members by these lines, not by likeness of name: Vehicles_travel becomes trip_distance,
// while Gross_vehicle_range becomes total_distance.
void ToCObd(const ObdRecord& r, bbk_obd_t* out) {
  std::memset(out, 0, sizeof(*out));
  out->time = ToCTime(r.time);
  out->engine_rpm = r.Engline_rpm;
  out->speed = r.Speed;
  out->trip_distance = r.Vehicles_travel;
  out->total_distance = r.Gross_vehicle_range;
  out->fuel_level = r.Fuel_charge;
  out->fuel_consumption = r.Fuel_consumption;
  out->average_fuel_consumption = r.Average_Fuel_consumption;
  out->total_fuel_used = r.Total_burnoff;
  out->intake_pressure = r.Intake_pressure;
  out->oil_pressure = r.Oil_pressure;
  out->rail_pressure = r.Actual_comm_rail_pressure;
  out->rail_pressure_target = r.Comm_rail_pressure_target_v;
  out->main_injection_duration = r.Main_spray_duration;
  out->injection_duration_1 = r.Spray_duration_1;
  // The record's temperatures go into the _c members as they are, without conversion.
  out->intake_temperature_c = r.Intake_temperature;
  out->coolant_temperature_c = r.Coolant_temperature;
  out->hand_brake = r.Hand_break_stat;
  out->foot_brake = r.Normal_break_stat;
  out->accelerator = r.Normal_accelerator;
}

}  // namespace bbkconv
