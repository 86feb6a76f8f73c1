// The status document: one BSON document per status sample.
//
// status_document := common vehicle_bus_group? alarm_part?
//   common: "gpstime" string; "x" "y" "z" doubles (g-sensor valid);
//     "temp_terin" double; "temp_carout" double; "cspeed" int32
//     (cspeedValid == 1); "gps" [gps0, gps1], "speed" int32,
//     "direction" int32 (gps valid); "voltage" double
//   vehicle_bus_group (canValid): "can_bcan" true, "can_unitspeed", then
//     the "can_*" values that are set
//   alarm_part: "alarm" {bit names, "userN"/"unN", "btevent1"/"btpress",
//     "un9"} in the alarm-object form, or "alarms" [{"type","from","to"}]
//     in the alarms-array form
#ifndef BBKCONV_RECORDS_STATUS_ENCODER_H_
#define BBKCONV_RECORDS_STATUS_ENCODER_H_

#include <bson/bson.h>

#include <cstdint>

#include "bbkconv/status_record.h"

namespace bbkconv {

// The single-precision value of 1.6093 (miles to kilometres) as a double.
constexpr double kMilesToKilometres = 1.6093000173568726;
static_assert(static_cast<double>(1.6093f) == kMilesToKilometres, "the factor is 1.6093f widened");

// The names of alarm bits 0 to 12.
extern const char* const kAlarmBitNames[13];

enum class AlarmForm {
  kNone,         // no alarm key
  kAlarmObject,  // "alarm": embedded document of alarm and input keys
  kAlarmsArray,  // "alarms": array of entries derived from the alarm bits
};

struct StatusEncoding {
  AlarmForm alarm_form = AlarmForm::kAlarmObject;
  bool vehicle_bus_group = false;  // write the "can_*" group when canValid
  bool convert_cspeed = false;     // convert "cspeed" when cspeedType is 1
};

// Appends the keys of record's status document to doc, which the caller has
// begun (and ends, possibly after adding arrays of other record families).
// REQUIRES: record.time.wYear != 0 (such records are not written).
void EncodeStatusRecord(const StatusRecord& record, const StatusEncoding& encoding, bson_t* doc);
// The compact form: the common part only.
void EncodeCompactStatusRecord(const CompactStatusRecord& record, bson_t* doc);

// The pieces, for writers that place other keys between them.
void EncodeVehicleBusGroup(const StatusRecord& record, bson_t* doc);
void EncodeAlarmObject(const StatusRecord& record, bson_t* doc);
// Appends "alarms" with the entries derived from the alarm bits and inputs.
void EncodeDerivedAlarms(const StatusRecord& record, bson_t* doc);

// Applies the unit rules of writing.
int32_t ConvertSpeed(uint16_t speed, uint8_t unit);
double ConvertTemperature(float temperature, uint8_t unit);

}  // namespace bbkconv

#endif  // BBKCONV_RECORDS_STATUS_ENCODER_H_
