/*
 * Writes a status sample as BSON keys into a document the caller holds open. EncodeStatusRecord
 * fixes the order: the common part, then the optional vehicle bus group, then one of the two alarm
 * forms or none; the compact record stops after the common part. Validity fields of the record
 * decide whether a group of keys appears, so a reader must take a missing key as "not measured"
 * or, in the bus group, as zero. Speeds and temperatures pass through the unit converters on their
 * way out.
 */
#include "records/status_encoder.h"

#include <cstdio>
#include <type_traits>

#include "records/fixed_text.h"
#include "records/time_text.h"

namespace bbkconv {

// Indexed by bit number, while the numeric names are one higher than their bit: bit 6 is written
// as "7" and bit 11 as "12".
const char* const kAlarmBitNames[13] = {"sensor",  "acc", "speedhigh", "speedlow", "temphigh",
                                        "templow", "7",   "8",         "9",        "10",
                                        "11",      "12",  "Ign"};

namespace {

constexpr int kAlarmBitCount = 13;
constexpr uint8_t kUnitConverted = 1;

// Alarm bits that have an entry in the alarms-array form, with its type.
struct DerivedAlarmType {
  int bit;
  int32_t type;
};
// The order here is the order of the entries in "alarms".
constexpr DerivedAlarmType kDerivedAlarmTypes[] = {{1, 17}, {2, 15}, {3, 14}, {12, 1000}};
// Inputs 1 to 9 give types 5 to 13, just below the 14 to 17 used by the table above, so the two
// ranges do not collide.
constexpr int32_t kInputAlarmTypeOffset = 4;  // input i gives type i + 4

// The length is passed explicitly, so text need not end in a NUL.
void AppendText(bson_t* doc, const char* key, std::string_view text) {
  bson_append_utf8(doc, key, -1, text.data(), static_cast<int>(text.size()));
}

// Inputs count from 1, the arrays from 0. An input is in alarm when its level equals its
// configured alarm level, which may be the low one; without inputsValid none is.
bool InputInAlarm(const StatusRecord& record, int input) {
  return record.inputsValid != 0 &&
         record.inputLevel[input - 1] == record.inputAlarmLevel[input - 1];
}

bool AlarmBitSet(const StatusRecord& record, int bit) { return (record.alarmBits >> bit) & 1u; }

// The common part, shared by both record layouts.
template <typename Record>
void EncodeCommonPart(const Record& record, bool convert_cspeed, bson_t* doc) {
  const SYSTEMTIME time = record.time;  // a copy: the compact layout is byte-packed
  char time_text[kTimeTextCapacity];
  const size_t time_length = FormatTimeText(time, time_text);
  bson_append_utf8(doc, "gpstime", 7, time_text, static_cast<int>(time_length));
  if (record.gsensorValid != 0) {
    bson_append_double(doc, "x", 1, record.gx);
    bson_append_double(doc, "y", 1, record.gy);
    bson_append_double(doc, "z", 1, record.gz);
  }
  if (record.tempInValid != 0) {
    bson_append_double(doc, "temp_terin", 10, ConvertTemperature(record.tempIn, record.tempUnit));
  }
  if (record.tempOutValid != 0) {
    bson_append_double(doc, "temp_carout", 11, ConvertTemperature(record.tempOut, record.tempUnit));
  }
  // Unlike the other validity tests, this one takes exactly 1; another non-zero value writes no
  // "cspeed".
  if (record.cspeedValid == 1) {
    int32_t cspeed = record.cspeed;
    // The branch is discarded for the compact layout, which therefore needs no cspeedType member.
    if constexpr (std::is_same_v<Record, StatusRecord>) {
      if (convert_cspeed) cspeed = ConvertSpeed(record.cspeed, record.cspeedType);
    }
    bson_append_int32(doc, "cspeed", 6, cspeed);
  }
  if (record.gpsValid != 0) {
    bson_t gps;
    // Until the matching end call, libbson allows appends to the child only, so "speed" and
    // "direction" have to wait for it.
    bson_append_array_begin(doc, "gps", 3, &gps);
    bson_append_double(&gps, "0", 1, record.gps0);
    bson_append_double(&gps, "1", 1, record.gps1);
    bson_append_array_end(doc, &gps);
    bson_append_int32(doc, "speed", 5, ConvertSpeed(record.speed, record.speedUnit));
    bson_append_int32(doc, "direction", 9, record.direction);
  }
  if (record.voltageValid != 0) bson_append_double(doc, "voltage", 7, record.voltage);
}

// The caller must pass index as 0, 1, 2 and so on, since BSON arrays use the decimal position as
// key. A sample is a single instant, so "from" and "to" carry the same text.
void AppendAlarmEntry(bson_t* alarms, uint32_t index, int32_t type, const char* time_text,
                      int time_length) {
  char key_buffer[16];
  const char* key = nullptr;
  // libbson may point key at a static string instead of filling key_buffer, so key is what must be
  // used afterwards.
  const size_t key_length = bson_uint32_to_string(index, &key, key_buffer, sizeof(key_buffer));
  bson_t entry;
  bson_append_document_begin(alarms, key, static_cast<int>(key_length), &entry);
  bson_append_int32(&entry, "type", 4, type);
  bson_append_utf8(&entry, "from", 4, time_text, time_length);
  bson_append_utf8(&entry, "to", 2, time_text, time_length);
  bson_append_document_end(alarms, &entry);
}

void AppendIfNonZero(bson_t* doc, const char* key, int32_t value) {
  if (value != 0) bson_append_int32(doc, key, -1, value);
}

}  // namespace

// The product is cut, not rounded: 100 gives 160.93 and is written as 160. The largest input,
// 65535, still fits an int32.
int32_t ConvertSpeed(uint16_t speed, uint8_t unit) {
  if (unit != kUnitConverted) return speed;
  return static_cast<int32_t>(speed * kMilesToKilometres);
}

// Unit 1 is taken as Fahrenheit: 212 gives (212 - 32) * 5 / 9 = 100. The result is narrowed to
// single precision before it is widened again, so its digits are those of a float.
double ConvertTemperature(float temperature, uint8_t unit) {
  if (unit != kUnitConverted) return temperature;
  return static_cast<float>((static_cast<double>(temperature) - 32.0) * 5.0 / 9.0);
}

void EncodeVehicleBusGroup(const StatusRecord& record, bson_t* doc) {
  if (record.canValid == 0) return;
  bson_append_bool(doc, "can_bcan", -1, true);
  bson_append_int32(doc, "can_unitspeed", -1, record.canUnitSpeed);
  if (record.gpsValid != 0) bson_append_bool(doc, "can_bgps", -1, true);
  AppendIfNonZero(doc, "can_speed", record.canSpeed);
  AppendIfNonZero(doc, "can_cspeedtype", record.cspeedType);
  AppendIfNonZero(doc, "can_headlight", record.canHeadlight);
  AppendIfNonZero(doc, "can_signalleft", record.canSignalLeft);
  AppendIfNonZero(doc, "can_signalright", record.canSignalRight);
  AppendIfNonZero(doc, "can_brakebrive", record.canBrake);
  AppendIfNonZero(doc, "can_odometershort", record.canOdometerShort);
  // The low 31 bits are the reading and the top bit goes out as a key of its own: 0x80000064 gives
  // 100 here. The mask also keeps the int32 from turning negative.
  AppendIfNonZero(doc, "can_odoemeterwhole",
                  static_cast<int32_t>(record.canOdometer & 0x7FFFFFFFu));
  AppendIfNonZero(doc, "can_bValidWhole", static_cast<int32_t>(record.canOdometer >> 31));
  AppendIfNonZero(doc, "can_tacholink", record.canTachoLink);
  // The same split on seven bits: 0x83 gives position 3 and flag 1.
  AppendIfNonZero(doc, "can_keyposition", record.canKey & 0x7F);
  AppendIfNonZero(doc, "can_canswitch_bValidKey", record.canKey >> 7);
}

// The object is written even when no bit is set and the inputs are not valid; it is then empty.
void EncodeAlarmObject(const StatusRecord& record, bson_t* doc) {
  bson_t alarm;
  bson_append_document_begin(doc, "alarm", 5, &alarm);
  for (int bit = 0; bit < kAlarmBitCount; ++bit) {
    if (AlarmBitSet(record, bit)) bson_append_int32(&alarm, kAlarmBitNames[bit], -1, 1);
  }
  if (record.inputsValid != 0) {
    char key[8];
    for (int input = 1; input <= 8; ++input) {
      if (InputInAlarm(record, input)) {
        std::snprintf(key, sizeof(key), "user%d", input);
        bson_append_int32(&alarm, key, -1, 1);
      }
      // Names are written for inputs out of alarm too. Reusing key is fine because libbson copies
      // it into the document.
      std::snprintf(key, sizeof(key), "un%d", input);
      AppendText(&alarm, key, SlotText(record.inputNames[input - 1]));
    }
    // Input 9 has no "user9"; its alarm shows as these two keys instead.
    if (InputInAlarm(record, 9)) {
      bson_append_int32(&alarm, "btevent1", 8, 1);
      bson_append_int32(&alarm, "btpress", 7, 1);
    }
    AppendText(&alarm, "un9", SlotText(record.inputNames[8]));
  }
  bson_append_document_end(doc, &alarm);
}

void EncodeDerivedAlarms(const StatusRecord& record, bson_t* doc) {
  char time_text[kTimeTextCapacity];
  const int time_length = static_cast<int>(FormatTimeText(record.time, time_text));
  bson_t alarms;
  bson_append_array_begin(doc, "alarms", 6, &alarms);
  // Runs on through both loops, so the array keys have no holes: bits 2 and 12 with input 3 in
  // alarm give types 15, 1000 and 7 at 0, 1 and 2.
  uint32_t index = 0;
  for (const DerivedAlarmType& derived : kDerivedAlarmTypes) {
    if (AlarmBitSet(record, derived.bit)) {
      AppendAlarmEntry(&alarms, index++, derived.type, time_text, time_length);
    }
  }
  for (int input = 1; input <= 9; ++input) {
    if (InputInAlarm(record, input)) {
      AppendAlarmEntry(&alarms, index++, input + kInputAlarmTypeOffset, time_text, time_length);
    }
  }
  bson_append_array_end(doc, &alarms);
}

void EncodeStatusRecord(const StatusRecord& record, const StatusEncoding& encoding, bson_t* doc) {
  EncodeCommonPart(record, encoding.convert_cspeed, doc);
  if (encoding.vehicle_bus_group) EncodeVehicleBusGroup(record, doc);
  switch (encoding.alarm_form) {
    case AlarmForm::kAlarmObject: EncodeAlarmObject(record, doc); break;
    case AlarmForm::kAlarmsArray: EncodeDerivedAlarms(record, doc); break;
    case AlarmForm::kNone: break;
  }
}

void EncodeCompactStatusRecord(const CompactStatusRecord& record, bson_t* doc) {
  EncodeCommonPart(record, false, doc);
}

}  // namespace bbkconv
