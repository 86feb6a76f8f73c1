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
#include "reading/item_reads.h"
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

bool HasItems(ItemReads& item, const char* name) {
  return item.Has(name) && item.item().GetCount(name) > 0;
}

template <typename Vector>
void DecodeArray(ItemReads& item, const char* name, void (*decoder)(CBson*, uintptr_t),
                 Vector* out) {
  if (out != nullptr && HasItems(item, name)) {
    item.item().ForEach(name, decoder, reinterpret_cast<uintptr_t>(out), nullptr);
  }
}

// "Present with a value above 0": a missing path reads as 0, so one lookup
// answers both.
bool PositiveAt(ItemReads& item, const char* path) { return item.IntAt(path) > 0; }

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
void DecodeSensors(ItemReads& item, Record* r) {
  double x = 0.0, y = 0.0, z = 0.0;
  const bool has_x = item.Double("x", &x);
  const bool has_y = item.Double("y", &y);
  const bool has_z = item.Double("z", &z);
  if (has_x || has_y || has_z) {
    r->gx = static_cast<float>(x);
    r->gy = static_cast<float>(y);
    r->gz = static_cast<float>(z);
    r->gsensorValid = 1;
  }
  double value = 0.0;
  if (item.Double("temp_terin", &value)) {
    r->tempIn = static_cast<float>(value);
    r->tempInValid = 1;
  }
  if (item.Double("temp_carout", &value)) {
    r->tempOut = static_cast<float>(value);
    r->tempOutValid = 1;
  }
}

template <typename Record>
void DecodeMotion(ItemReads& item, Record* r) {
  int32_t number = 0;
  double value = 0.0;
  if (item.Int("cspeed", &number)) {
    r->cspeed = static_cast<uint16_t>(number);
    r->cspeedValid = 1;
  }
  if (item.Double("voltage", &value)) {
    r->voltage = static_cast<float>(value);
    r->voltageValid = 1;
  }
  if (item.Int("speed", &number) && item.Has("gps")) {
    r->speed = static_cast<uint16_t>(number);
    r->direction = static_cast<uint16_t>(item.item().GetInt("direction"));
    r->gps1 = item.item().GetDouble("gps.1");
    r->gps0 = item.item().GetDouble("gps.0");
    r->gpsValid = 1;
  }
}

// "can_tacholink", "can_keyposition" and "can_canswitch_bValidKey" are
// looked up as dotted paths; holding no '.', they are found as top-level
// names like the others.
void DecodeVehicleBusKeys(ItemReads& item, StatusRecord* r) {
  int32_t v = 0;
  if (item.Int("can_unitspeed", &v)) {
    r->canUnitSpeed = static_cast<uint8_t>(v);
    r->canValid = 1;
    r->gpsValid = 1;
  }
  if (item.Int("can_speed", &v)) {
    r->canSpeed = static_cast<uint16_t>(v);
    r->cspeedType = 1;
  }
  if (item.Int("can_headlight", &v)) r->canHeadlight = static_cast<uint8_t>(v);
  if (item.Int("can_signalleft", &v)) r->canSignalLeft = static_cast<uint8_t>(v);
  if (item.Int("can_signalright", &v)) r->canSignalRight = static_cast<uint8_t>(v);
  if (item.Int("can_brakebrive", &v)) r->canBrake = static_cast<uint8_t>(v);
  if (item.Int("can_odometershort", &v)) r->canOdometerShort = static_cast<uint16_t>(v);
  if (item.Int("can_odoemeterwhole", &v)) {
    const uint32_t whole = static_cast<uint32_t>(v);
    r->canOdometer = (r->canOdometer & 0x80000000u) | (whole & 0x7FFFFFFFu);
  }
  if (item.Int("can_bValidWhole", &v)) {
    const uint32_t valid = static_cast<uint32_t>(v) & 1u;
    r->canOdometer = (r->canOdometer & 0x7FFFFFFFu) | (valid << 31);
  }
  if (item.Int("can_tacholink", &v)) r->canTachoLink = static_cast<uint8_t>(v);
  if (item.Int("can_keyposition", &v)) {
    const uint8_t position = static_cast<uint8_t>(v) & 0x7F;
    r->canKey = static_cast<uint8_t>((r->canKey & 0x80) | position);
  }
  if (item.Int("can_canswitch_bValidKey", &v)) {
    const uint8_t valid = static_cast<uint8_t>(v) & 1;
    r->canKey = static_cast<uint8_t>((r->canKey & 0x7F) | (valid << 7));
  }
}

bool UsesAlarmObjectForm(ItemReads& item, int32_t format_selector) {
  const bool has_object = item.Has("alarm");
  const bool has_array = item.Has("alarms");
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
void DecodeAlarmObject(ItemReads& item, const AlarmRecord& alarm, StatusRecord* r,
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
  std::string name;
  if (button_in_alarm && item.Text("alarm.un9", &name)) {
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
    if (item.Text(kInputNamePaths[input - 1], &name)) CopyToSlot(name, r->inputNames[input - 1]);
  }
}

void DecodeAlarmArrayForm(ItemReads& item, StatusRecord* r, std::vector<AlarmRecord>* alarms) {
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

void DecodeStatus(CBson& accessor, StatusDecodeContext* context) {
  ItemReads item(accessor);
  context->progress.CountItem();
  StatusRecord r;
  std::memset(&r, 0, sizeof(r));
  AlarmRecord alarm;
  std::memset(&alarm, 0, sizeof(alarm));
  DecodeSensors(item, &r);
  DecodeArray(item, "can", &DecodeTransitBusItem, context->can_out);

  const std::string_view time_text = item.StringAt("gpstime");
  if (time_text.empty()) return;
  ParseTimeText(time_text.data(), &r.time);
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

void DecodeCompactStatus(CBson& accessor, CompactDecodeContext* context) {
  ItemReads item(accessor);
  context->progress.CountItem();
  CompactStatusRecord r;
  std::memset(&r, 0, sizeof(r));
  DecodeSensors(item, &r);

  const std::string_view time_text = item.StringAt("gpstime");
  if (time_text.empty()) return;
  SYSTEMTIME time{};
  ParseTimeText(time_text.data(), &time);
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
