#include "records/bus_encoders.h"

#include <cstdint>

#include "document/bson_document.h"
#include "records/time_text.h"

namespace bbkconv {
namespace {

void AppendTime(const SYSTEMTIME& time, bson_t* doc) {
  char text[kTimeTextCapacity];
  const size_t length = FormatTimeText(time, text);
  bson_append_utf8(doc, "time", 4, text, static_cast<int>(length));
}

void AppendDouble(bson_t* doc, const char* key, double value) {
  bson_append_double(doc, key, -1, value);
}

void AppendInt32(bson_t* doc, const char* key, int32_t value) {
  bson_append_int32(doc, key, -1, value);
}

// An unsigned 32-bit field is stored as the int32 with the same 32 bits.
void AppendUnsigned32(bson_t* doc, const char* key, uint32_t value) {
  bson_append_int32(doc, key, -1, static_cast<int32_t>(value));
}

void EncodeTransitBusRecord(const TransitBusRecord& r, bson_t* doc) {
  AppendTime(r.time, doc);
  AppendDouble(doc, "vehicleSpeed", r.vehicleSpeed);
  AppendDouble(doc, "engineSpeed", r.engineSpeed);
  AppendDouble(doc, "vehicleTotalDistance", r.vehicleTotalDistance);
  AppendDouble(doc, "engineTotalRunTime", r.engineTotalRunTime);
  AppendDouble(doc, "engineCoolantTemp", r.engineCoolantTemp);
  AppendDouble(doc, "batteryVoltage", r.batteryVoltage);
  AppendDouble(doc, "engineLoad", r.engineLoad);
  AppendDouble(doc, "acceleratorPedal", r.acceleratorPedal);
  AppendInt32(doc, "clutchSwitch", r.clutchSwitch);
  AppendInt32(doc, "brakeSwitch", r.brakeSwitch);
  AppendInt32(doc, "handBrakeSwitch", r.handBrakeSwitch);
  AppendDouble(doc, "instantaneousFuelConsumption", r.instantaneousFuelConsumption);
  AppendDouble(doc, "fuelEconomyMeasure", r.fuelEconomyMeasure);
  AppendDouble(doc, "engineOilPressuse", r.engineOilPressuse);
  AppendDouble(doc, "totalFuelUsed", r.totalFuelUsed);
  AppendInt32(doc, "transitRunStatus", r.transitRunStatus);
  AppendInt32(doc, "crimeAlarm", r.crimeAlarm);
  AppendInt32(doc, "transissionCurrentGear", r.transissionCurrentGear);
  AppendInt32(doc, "fire", r.fire);
  AppendInt32(doc, "frontBikeRackDeployed", r.frontBikeRackDeployed);
  AppendInt32(doc, "frontDoorLocked", r.frontDoorLocked);
  AppendInt32(doc, "hazardSwitch", r.hazardSwitch);
  AppendInt32(doc, "kneelRaiseStatus", r.kneelRaiseStatus);
  AppendInt32(doc, "rampInterlock", r.rampInterlock);
  AppendInt32(doc, "rearDoorLocked", r.rearDoorLocked);
  AppendInt32(doc, "stopRequest", r.stopRequest);
  bson_append_int64(doc, "odoMeter", -1, r.odoMeter);
  AppendInt32(doc, "leftSignal", r.leftSignal);
  AppendInt32(doc, "rightSignal", r.rightSignal);
  AppendInt32(doc, "seatBelt", r.seatBelt);
  AppendInt32(doc, "wipers", r.wipers);
  AppendInt32(doc, "lowBrakeAir", r.lowBrakeAir);
  AppendInt32(doc, "lowSecondAir", r.lowSecondAir);
  AppendDouble(doc, "hydraulicLevelLow", r.hydraulicLevelLow);
  AppendInt32(doc, "noChargeWarning", r.noChargeWarning);
  AppendInt32(doc, "enableRampInterlock", r.enableRampInterlock);
  AppendInt32(doc, "headLight", r.headLight);
  AppendInt32(doc, "tailLight", r.tailLight);
  AppendDouble(doc, "systemV12", r.systemV12);
  AppendDouble(doc, "systemV24", r.systemV24);
}

void EncodeCarBusRecord(const CarBusRecord& r, bson_t* doc) {
  AppendTime(r.time, doc);
  AppendUnsigned32(doc, "gearPosition", r.gearPosition);
  AppendUnsigned32(doc, "speed", r.speed);
  AppendUnsigned32(doc, "footBrake", r.footBrake);
  AppendUnsigned32(doc, "accelerator", r.accelerator);
  AppendUnsigned32(doc, "mileage", r.mileage);
  AppendUnsigned32(doc, "rpm", r.rpm);
  AppendUnsigned32(doc, "fuelConsumption", r.fuelConsumption);
  AppendUnsigned32(doc, "brakePedal", r.brakePedal);
  AppendUnsigned32(doc, "coolantTemp", r.coolantTemp);
}

void EncodeObdRecord(const ObdRecord& r, bson_t* doc) {
  AppendTime(r.time, doc);
  AppendUnsigned32(doc, "Engline_rpm", r.Engline_rpm);
  AppendUnsigned32(doc, "Speed", r.Speed);
  AppendUnsigned32(doc, "Vehicles_travel", r.Vehicles_travel);
  AppendUnsigned32(doc, "Gross_vehicle_range", r.Gross_vehicle_range);
  AppendUnsigned32(doc, "Fuel_charge", r.Fuel_charge);
  AppendUnsigned32(doc, "Fuel_consumption", r.Fuel_consumption);
  AppendUnsigned32(doc, "Average_Fuel_consumption", r.Average_Fuel_consumption);
  AppendUnsigned32(doc, "Total_burnoff", r.Total_burnoff);
  AppendUnsigned32(doc, "Intake_pressure", r.Intake_pressure);
  AppendUnsigned32(doc, "Oil_pressure", r.Oil_pressure);
  AppendUnsigned32(doc, "Actual_comm_rail_pressure", r.Actual_comm_rail_pressure);
  AppendUnsigned32(doc, "Comm_rail_pressure_target_v", r.Comm_rail_pressure_target_v);
  AppendUnsigned32(doc, "Main_spray_duration", r.Main_spray_duration);
  AppendUnsigned32(doc, "Spray_duration_1", r.Spray_duration_1);
  AppendDouble(doc, "Intake_temperature", r.Intake_temperature);
  AppendDouble(doc, "Coolant_temperature", r.Coolant_temperature);
  AppendInt32(doc, "Hand_break_stat", r.Hand_break_stat);
  AppendInt32(doc, "Normal_break_stat", r.Normal_break_stat);
  AppendInt32(doc, "Normal_accelerator", r.Normal_accelerator);
}

template <typename Record>
bool EncodeEach(const std::vector<Record>& records, void (*encode)(const Record&, bson_t*),
                bson_t* array) {
  ArrayItems items(array);
  for (const Record& record : records) {
    bson_t doc;
    if (!items.Begin(&doc)) break;  // at libbson's maximum size
    encode(record, &doc);
    items.End(&doc);
  }
  return true;
}

template <typename Record>
void EncodeEach(const std::vector<Record>& records, void (*encode)(const Record&, bson_t*),
                DocumentBuffer* array) {
  BsonDocument doc;
  for (const Record& record : records) {
    doc.Reset();
    encode(record, doc.get());
    if (!array->AppendItem(doc.get())) return;
  }
}

}  // namespace

void EncodeTransitBusRecords(const std::vector<TransitBusRecord>& records, DocumentBuffer* array) {
  EncodeEach(records, &EncodeTransitBusRecord, array);
}

void EncodeCarBusRecords(const std::vector<CarBusRecord>& records, DocumentBuffer* array) {
  EncodeEach(records, &EncodeCarBusRecord, array);
}

void EncodeObdRecords(const std::vector<ObdRecord>& records, DocumentBuffer* array) {
  EncodeEach(records, &EncodeObdRecord, array);
}

bool EncodeTransitBusRecords(const std::vector<TransitBusRecord>& records, bson_t* array) {
  return EncodeEach(records, &EncodeTransitBusRecord, array);
}

bool EncodeCarBusRecords(const std::vector<CarBusRecord>& records, bson_t* array) {
  return EncodeEach(records, &EncodeCarBusRecord, array);
}

bool EncodeObdRecords(const std::vector<ObdRecord>& records, bson_t* array) {
  return EncodeEach(records, &EncodeObdRecord, array);
}

}  // namespace bbkconv
