#include "reading/status_decoder.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/log_line.h"
#include "reading/alarm_decoder.h"
#include "reading/bus_decoders.h"
#include "reading/bwc_event_decoder.h"
#include "reading/decoding_state.h"
#include "reading/item_fields.h"
#include "records/status_encoder.h"

namespace bbkconv {
namespace {

constexpr char kRepeatedTime[] = "G_lasttime == iTime ,no parse !";
constexpr int kAlarmBitCount = 13;
constexpr int kInputCount = 9;
constexpr int32_t kInputAlarmTypeOffset = 4;  // input i in alarm: type i + 4
constexpr uint16_t kButtonAlarmType = 13;    // input 9, the button
constexpr size_t kButtonNameLength = 3;
constexpr int32_t kObjectFormSelectorLimit = 2;

// The alarm-array type that each alarm bit reports, 0 for none.
int32_t AlarmTypeOfBit(int bit) {
  switch (bit) {
    case 1: return 17;
    case 2: return 15;
    case 3: return 14;
    case 12: return kLongAlarmType;
    default: return 0;
  }
}

bool HasItems(CBson& item, const char* name) {
  return item.HasField(name) && item.GetCount(name) > 0;
}

template <typename Vector>
void DecodeArray(CBson& item, const char* name, void (*decoder)(CBson*, uintptr_t), Vector* out) {
  if (out != nullptr && HasItems(item, name)) {
    item.ForEach(name, decoder, reinterpret_cast<uintptr_t>(out), nullptr);
  }
}

// "Present with a value above 0": a missing path reads as 0, so one lookup
// answers both.
bool PositiveAt(CBson& item, const char* path) { return item.GetInt(path) > 0; }

// The dotted paths of the alarm object, spelled out once: bit j's name
// (kAlarmBitNames), "userN" and "unN" for inputs 1 to 8.
constexpr const char* kAlarmBitPaths[kAlarmBitCount] = {
    "alarm.sensor", "alarm.acc", "alarm.speedhigh", "alarm.speedlow", "alarm.temphigh",
    "alarm.templow", "alarm.7", "alarm.8", "alarm.9", "alarm.10", "alarm.11", "alarm.12",
    "alarm.Ign"};
constexpr const char* kInputAlarmPaths[kInputCount - 1] = {
    "alarm.user1", "alarm.user2", "alarm.user3", "alarm.user4",
    "alarm.user5", "alarm.user6", "alarm.user7", "alarm.user8"};
constexpr const char* kInputNamePaths[kInputCount - 1] = {
    "alarm.un1", "alarm.un2", "alarm.un3", "alarm.un4",
    "alarm.un5", "alarm.un6", "alarm.un7", "alarm.un8"};

// The g-sensor and temperature values, read before the time checks.
template <typename Record>
void DecodeSensors(CBson& item, Record* r) {
  if (item.HasField("x") || item.HasField("y") || item.HasField("z")) {
    r->gx = static_cast<float>(item.GetDouble("x"));
    r->gy = static_cast<float>(item.GetDouble("y"));
    r->gz = static_cast<float>(item.GetDouble("z"));
    r->gsensorValid = 1;
  }
  if (item.HasField("temp_terin")) {
    r->tempIn = static_cast<float>(item.GetDouble("temp_terin"));
    r->tempInValid = 1;
  }
  if (item.HasField("temp_carout")) {
    r->tempOut = static_cast<float>(item.GetDouble("temp_carout"));
    r->tempOutValid = 1;
  }
}

template <typename Record>
void DecodeMotion(CBson& item, Record* r) {
  if (item.HasField("cspeed")) {
    r->cspeed = static_cast<uint16_t>(item.GetInt("cspeed"));
    r->cspeedValid = 1;
  }
  if (item.HasField("voltage")) {
    r->voltage = static_cast<float>(item.GetDouble("voltage"));
    r->voltageValid = 1;
  }
  if (item.HasField("speed") && item.HasField("gps")) {
    r->speed = static_cast<uint16_t>(item.GetInt("speed"));
    r->direction = static_cast<uint16_t>(item.GetInt("direction"));
    r->gps1 = item.GetDouble("gps.1");
    r->gps0 = item.GetDouble("gps.0");
    r->gpsValid = 1;
  }
}

void DecodeVehicleBusKeys(CBson& item, StatusRecord* r) {
  if (item.HasField("can_unitspeed")) {
    r->canUnitSpeed = static_cast<uint8_t>(item.GetInt("can_unitspeed"));
    r->canValid = 1;
    r->gpsValid = 1;
  }
  if (item.HasField("can_speed")) {
    r->canSpeed = static_cast<uint16_t>(item.GetInt("can_speed"));
    r->cspeedType = 1;
  }
  if (item.HasField("can_headlight")) r->canHeadlight = static_cast<uint8_t>(item.GetInt("can_headlight"));
  if (item.HasField("can_signalleft")) r->canSignalLeft = static_cast<uint8_t>(item.GetInt("can_signalleft"));
  if (item.HasField("can_signalright")) {
    r->canSignalRight = static_cast<uint8_t>(item.GetInt("can_signalright"));
  }
  if (item.HasField("can_brakebrive")) r->canBrake = static_cast<uint8_t>(item.GetInt("can_brakebrive"));
  if (item.HasField("can_odometershort")) {
    r->canOdometerShort = static_cast<uint16_t>(item.GetInt("can_odometershort"));
  }
  if (item.HasField("can_odoemeterwhole")) {
    const uint32_t whole = static_cast<uint32_t>(item.GetInt("can_odoemeterwhole"));
    r->canOdometer = (r->canOdometer & 0x80000000u) | (whole & 0x7FFFFFFFu);
  }
  if (item.HasField("can_bValidWhole")) {
    const uint32_t valid = static_cast<uint32_t>(item.GetInt("can_bValidWhole")) & 1u;
    r->canOdometer = (r->canOdometer & 0x7FFFFFFFu) | (valid << 31);
  }
  if (item.HasDottedField("can_tacholink")) {
    r->canTachoLink = static_cast<uint8_t>(item.GetInt("can_tacholink"));
  }
  if (item.HasDottedField("can_keyposition")) {
    const uint8_t position = static_cast<uint8_t>(item.GetInt("can_keyposition")) & 0x7F;
    r->canKey = static_cast<uint8_t>((r->canKey & 0x80) | position);
  }
  if (item.HasDottedField("can_canswitch_bValidKey")) {
    const uint8_t valid = static_cast<uint8_t>(item.GetInt("can_canswitch_bValidKey")) & 1;
    r->canKey = static_cast<uint8_t>((r->canKey & 0x7F) | (valid << 7));
  }
}

bool UsesAlarmObjectForm(CBson& item, int32_t format_selector) {
  const bool has_object = item.HasField("alarm");
  const bool has_array = item.HasField("alarms");
  if (has_object && !has_array) return true;
  if (has_array && !has_object) return false;
  return format_selector < kObjectFormSelectorLimit;
}

void AppendAlarm(AlarmRecord alarm, uint16_t type, std::vector<AlarmRecord>* out) {
  alarm.type = type;
  out->push_back(alarm);
}

void PutInputInAlarm(int index, StatusRecord* r) {
  r->inputLevel[index] = 1;
  r->inputAlarmLevel[index] = 1;
  r->inputsValid = 1;
}

// The alarm-object form: alarm bits, inputs 1 to 8 ("userN", "unN") and
// input 9, the button ("btevent1", "btpress", "un9").
void DecodeAlarmObject(CBson& item, const AlarmRecord& alarm, StatusRecord* r,
                       std::vector<AlarmRecord>* alarms) {
  constexpr int kButton = kInputCount - 1;
  for (const char* key : {"alarm.btevent1", "alarm.btpress"}) {
    if (PositiveAt(item, key)) {
      PutInputInAlarm(kButton, r);
      AppendAlarm(alarm, kButtonAlarmType, alarms);
    }
  }
  if (r->inputLevel[kButton] == 0) r->inputAlarmLevel[kButton] = 1;
  const bool button_in_alarm =
      r->inputsValid != 0 && r->inputLevel[kButton] == r->inputAlarmLevel[kButton];
  if (button_in_alarm && item.HasDottedField("alarm.un9")) {
    const std::string name = item.GetString("alarm.un9");
    CopyToSlot(std::string_view(name).substr(0, kButtonNameLength), r->inputNames[kButton]);
  }
  for (int bit = 0; bit < kAlarmBitCount; ++bit) {
    if (!PositiveAt(item, kAlarmBitPaths[bit])) continue;
    r->alarmBits |= 1u << bit;
    if (AlarmTypeOfBit(bit) != 0) AppendAlarm(alarm, static_cast<uint16_t>(AlarmTypeOfBit(bit)), alarms);
  }
  for (int input = 1; input < kInputCount; ++input) {
    if (PositiveAt(item, kInputAlarmPaths[input - 1])) {
      PutInputInAlarm(input - 1, r);
      AppendAlarm(alarm, static_cast<uint16_t>(input + kInputAlarmTypeOffset), alarms);
    } else {
      r->inputAlarmLevel[input - 1] = 1;
    }
    const char* name_path = kInputNamePaths[input - 1];
    if (item.HasDottedField(name_path)) CopyToSlot(item.GetString(name_path), r->inputNames[input - 1]);
  }
}

void DecodeAlarmArrayForm(CBson& item, StatusRecord* r, std::vector<AlarmRecord>* alarms) {
  r->inputsValid = 0;
  for (int i = 0; i < kInputCount; ++i) {
    r->inputLevel[i] = 1;
    r->inputAlarmLevel[i] = 0;
  }
  DecodeArray(item, "alarms", &DecodeAlarmItem, alarms);
}

// True when the record may be stored: under an active guard a record whose
// time key repeats the last one is dropped.
bool PassesLastTimeGuard(int32_t key) {
  LastTimeGuard& guard = LastTime();
  if (guard.active == 0) return true;
  if (key == guard.last_key) {
    LogLine(kRepeatedTime);
    return false;
  }
  guard.last_key = key;
  return true;
}

}  // namespace

void DecodeProgress::CountItem() {
  ++counter;
  if (total != 0 && progress != nullptr) {
    *progress = static_cast<int32_t>(static_cast<double>(counter) * 100.0 / total);
  }
}

void DecodeStatus(CBson& item, StatusDecodeContext* context) {
  context->progress.CountItem();
  StatusRecord r;
  std::memset(&r, 0, sizeof(r));
  AlarmRecord alarm;
  std::memset(&alarm, 0, sizeof(alarm));
  DecodeSensors(item, &r);
  DecodeArray(item, "can", &DecodeTransitBusItem, context->can_out);

  const std::string time_text = item.GetString("gpstime");
  if (time_text.empty()) return;
  ParseTimeText(time_text.c_str(), &r.time);
  alarm.from = r.time;
  alarm.to = r.time;
  const int32_t key = TimeKey(r.time);
  if (!TimeInFilter(key)) {
    DecodeArray(item, "alarms", &DecodeAlarmItem, context->alarm_out);
    return;
  }

  DecodeArray(item, "obd", &DecodeObdItem, context->obd_out);
  DecodeArray(item, "hkcan", &DecodeCarBusItem, context->hkcan_out);
  DecodeMotion(item, &r);
  DecodeVehicleBusKeys(item, &r);
  if (UsesAlarmObjectForm(item, context->format_selector)) {
    DecodeAlarmObject(item, alarm, &r, context->alarm_out);
  } else {
    DecodeAlarmArrayForm(item, &r, context->alarm_out);
  }
  if (!PassesLastTimeGuard(key)) return;
  context->status_out->push_back(r);
}

void DecodeCompactStatus(CBson& item, CompactDecodeContext* context) {
  context->progress.CountItem();
  CompactStatusRecord r;
  std::memset(&r, 0, sizeof(r));
  DecodeSensors(item, &r);

  const std::string time_text = item.GetString("gpstime");
  if (time_text.empty()) return;
  SYSTEMTIME time{};
  ParseTimeText(time_text.c_str(), &time);
  r.time = time;
  const int32_t key = TimeKey(time);
  const bool admitted = TimeInFilter(key);
  if (admitted) DecodeMotion(item, &r);
  DecodeArray(item, "alarms", &DecodeAlarmItem, context->alarm_out);
  DecodeArray(item, "bwcevent", &DecodeBwcEventItem, context->bwc_out);
  if (!admitted || !PassesLastTimeGuard(key)) return;
  context->status_out->push_back(r);
}

void DecodeStatusRecord(CBson* item, uintptr_t user) {
  DecodeStatus(*item, reinterpret_cast<StatusDecodeContext*>(user));
}

void DecodeCompactStatusRecord(CBson* item, uintptr_t user) {
  DecodeCompactStatus(*item, reinterpret_cast<CompactDecodeContext*>(user));
}

}  // namespace bbkconv
