/*
 * Turns one status document into one record and spreads its nested arrays over the output vectors
 * of the context. Fields are read through a StatusItem, and a key's presence usually sets a
 * matching valid flag beside the value. The full decoder takes the time text first and gives up a
 * record already placed in the vector when the guard refuses it; the compact one fills a local
 * record and appends it at the end. The last-time guard is shared between calls, so the order in
 * which documents arrive decides which records are kept.
 */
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
#include "reading/status_item.h"
#include "records/status_encoder.h"

namespace bbkconv {
namespace {

constexpr char kRepeatedTime[] = "G_lasttime == iTime ,no parse !";
constexpr int kAlarmBitCount = 13;
constexpr int kInputCount = 9;
// Inputs 1 to 8 thus report types 5 to 12, and the button's 13 follows on from them.
constexpr int32_t kInputAlarmTypeOffset = 4;  // input i in alarm: type i + 4
constexpr uint16_t kButtonAlarmType = 13;     // input 9, the button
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

// The vector travels as an integer, so its element type must be the one the decoder casts back to;
// the compiler cannot check this. A null vector means the array is not wanted and is skipped.
template <typename Vector>
void DecodeArray(StatusItem& item, StatusKey key, void (*decoder)(CBson*, uintptr_t), Vector* out) {
  if (out != nullptr) item.ForEachItem(key, decoder, reinterpret_cast<uintptr_t>(out));
}

// "Present with a value above 0": a missing key reads as 0, so one lookup
// answers both.
bool PositiveAt(StatusItem& item, AlarmKey key) { return item.AlarmInt(key) > 0; }

// The loop over bits turns each bit number into a key, so the bit keys must fill the range up to
// kAlarmUser1 exactly.
static_assert(kAlarmUser1 - kAlarmBit0 == kAlarmBitCount, "one alarm key per bit");

// The g-sensor and temperature values, read before the time checks.
template <typename Record>
void DecodeSensors(StatusItem& item, Record* r) {
  double x = 0.0, y = 0.0, z = 0.0;
  const bool has_x = item.Double(kKeyX, &x);
  const bool has_y = item.Double(kKeyY, &y);
  const bool has_z = item.Double(kKeyZ, &z);
  // One axis is enough to make the reading valid, and absent axes are stored as 0: a document with
  // only z = 1.0 gives 0, 0, 1.0.
  if (has_x || has_y || has_z) {
    r->gx = static_cast<float>(x);
    r->gy = static_cast<float>(y);
    r->gz = static_cast<float>(z);
    r->gsensorValid = 1;
  }
  double value = 0.0;
  if (item.Double(kKeyTempIn, &value)) {
    r->tempIn = static_cast<float>(value);
    r->tempInValid = 1;
  }
  if (item.Double(kKeyTempOut, &value)) {
    r->tempOut = static_cast<float>(value);
    r->tempOutValid = 1;
  }
}

template <typename Record>
void DecodeMotion(StatusItem& item, Record* r) {
  int32_t number = 0;
  double value = 0.0;
  if (item.Int(kKeyCspeed, &number)) {
    r->cspeed = static_cast<uint16_t>(number);
    r->cspeedValid = 1;
  }
  if (item.Double(kKeyVoltage, &value)) {
    r->voltage = static_cast<float>(value);
    r->voltageValid = 1;
  }
  // Speed counts only together with a gps element, so a document with speed alone leaves gpsValid
  // unset. A missing direction is stored as 0.
  if (item.Int(kKeySpeed, &number) && item.Has(kKeyGps)) {
    r->speed = static_cast<uint16_t>(number);
    r->direction = static_cast<uint16_t>(item.IntOrZero(kKeyDirection));
    r->gps1 = item.GpsCoordinate(1);
    r->gps0 = item.GpsCoordinate(0);
    r->gpsValid = 1;
  }
}

void DecodeVehicleBusKeys(StatusItem& item, StatusRecord* r) {
  int32_t v = 0;
  if (item.Int(kKeyCanUnitSpeed, &v)) {
    r->canUnitSpeed = static_cast<uint8_t>(v);
    r->canValid = 1;
    // A bus unit speed also marks the position part valid, even when the document has no gps
    // element.
    r->gpsValid = 1;
  }
  if (item.Int(kKeyCanSpeed, &v)) {
    r->canSpeed = static_cast<uint16_t>(v);
    r->cspeedType = 1;
  }
  if (item.Int(kKeyCanHeadlight, &v)) r->canHeadlight = static_cast<uint8_t>(v);
  if (item.Int(kKeyCanSignalLeft, &v)) r->canSignalLeft = static_cast<uint8_t>(v);
  if (item.Int(kKeyCanSignalRight, &v)) r->canSignalRight = static_cast<uint8_t>(v);
  if (item.Int(kKeyCanBrake, &v)) r->canBrake = static_cast<uint8_t>(v);
  if (item.Int(kKeyCanOdometerShort, &v)) r->canOdometerShort = static_cast<uint16_t>(v);
  if (item.Int(kKeyCanOdometerWhole, &v)) {
    const uint32_t whole = static_cast<uint32_t>(v);
    // canOdometer packs a 31-bit reading under a valid bit. Each key replaces its own part and
    // keeps the other, so either may be absent: a reading of 1000 with valid 1 gives 0x800003E8.
    r->canOdometer = (r->canOdometer & 0x80000000u) | (whole & 0x7FFFFFFFu);
  }
  if (item.Int(kKeyCanValidWhole, &v)) {
    const uint32_t valid = static_cast<uint32_t>(v) & 1u;
    r->canOdometer = (r->canOdometer & 0x7FFFFFFFu) | (valid << 31);
  }
  if (item.Int(kKeyCanTachoLink, &v)) r->canTachoLink = static_cast<uint8_t>(v);
  if (item.Int(kKeyCanKeyPosition, &v)) {
    const uint8_t position = static_cast<uint8_t>(v) & 0x7F;
    // The same packing in one byte: position 3 in the low seven bits with valid 1 on top gives
    // 0x83.
    r->canKey = static_cast<uint8_t>((r->canKey & 0x80) | position);
  }
  if (item.Int(kKeyCanValidKey, &v)) {
    const uint8_t valid = static_cast<uint8_t>(v) & 1;
    r->canKey = static_cast<uint8_t>((r->canKey & 0x7F) | (valid << 7));
  }
}

// The key that is present alone decides the form. With both or neither in the document the
// selector does, and values below 2 mean the object form.
bool UsesAlarmObjectForm(const StatusItem& item, int32_t format_selector) {
  const bool has_object = item.Has(kKeyAlarm);
  const bool has_array = item.Has(kKeyAlarms);
  if (has_object && !has_array) return true;
  if (has_array && !has_object) return false;
  return format_selector < kObjectFormSelectorLimit;
}

// An alarm record of the sample's time: from and to are that time.
void AppendAlarm(const SYSTEMTIME& time, uint16_t type, std::vector<AlarmRecord>* out) {
  AlarmRecord& alarm = out->emplace_back();
  alarm.type = type;
  alarm.from = time;
  alarm.to = time;
}

void PutInputInAlarm(int index, StatusRecord* r) {
  r->inputLevel[index] = 1;
  r->inputAlarmLevel[index] = 1;
  r->inputsValid = 1;
}

// The alarm-object form: alarm bits, inputs 1 to 8 ("userN", "unN") and
// input 9, the button ("btevent1", "btpress", "un9").
void DecodeAlarmObject(StatusItem& item, StatusRecord* r, std::vector<AlarmRecord>* alarms) {
  constexpr int kButton = kInputCount - 1;
  // Each key reports on its own, so a document with both above 0 gives two alarm records of type
  // 13. The alarms vector must not be null in this form, whereas the array form skips a null one.
  for (const AlarmKey key : {kAlarmBtEvent1, kAlarmBtPress}) {
    if (PositiveAt(item, key)) {
      PutInputInAlarm(kButton, r);
      AppendAlarm(r->time, kButtonAlarmType, alarms);
    }
  }
  // An input is in alarm when its level equals its alarm level, so an idle button gets level 0
  // against alarm level 1.
  if (r->inputLevel[kButton] == 0) r->inputAlarmLevel[kButton] = 1;
  const bool button_in_alarm =
      r->inputsValid != 0 && r->inputLevel[kButton] == r->inputAlarmLevel[kButton];
  std::string_view name;
  if (button_in_alarm && item.AlarmText(InputNameKey(kInputCount), &name)) {
    CopyToSlot(name.substr(0, kButtonNameLength), r->inputNames[kButton]);
  }
  for (int bit = 0; bit < kAlarmBitCount; ++bit) {
    if (!PositiveAt(item, AlarmBitKey(bit))) continue;
    // The bit is kept even when it has no alarm type. Bits 1 and 5 above 0 give alarmBits 0x22 but
    // a single alarm record, of type 17.
    r->alarmBits |= 1u << bit;
    const int32_t type = AlarmTypeOfBit(bit);
    if (type != 0) AppendAlarm(r->time, static_cast<uint16_t>(type), alarms);
  }
  // Inputs count from 1 and their slots from 0: input 3 in alarm fills slot 2 and reports type 7.
  for (int input = 1; input < kInputCount; ++input) {
    if (PositiveAt(item, InputAlarmKey(input))) {
      PutInputInAlarm(input - 1, r);
      AppendAlarm(r->time, static_cast<uint16_t>(input + kInputAlarmTypeOffset), alarms);
    } else {
      r->inputAlarmLevel[input - 1] = 1;
    }
    // Unlike the button's, these names are copied whether or not the input is in alarm.
    if (item.AlarmText(InputNameKey(input), &name)) {
      CopyToSlot(name, r->inputNames[input - 1]);
    }
  }
}

void DecodeAlarmArrayForm(StatusItem& item, StatusRecord* r, std::vector<AlarmRecord>* alarms) {
  // Level 1 against alarm level 0 leaves every input out of alarm, since the two differ; the
  // alarms come from the array alone.
  r->inputsValid = 0;
  for (int i = 0; i < kInputCount; ++i) {
    r->inputLevel[i] = 1;
    r->inputAlarmLevel[i] = 0;
  }
  DecodeArray(item, kKeyAlarms, &DecodeAlarmItem, alarms);
}

// True when the record may be stored: under an active guard a record whose
// time key repeats the last one is dropped.
bool PassesLastTimeGuard(int32_t key) {
  LastTimeGuard& guard = LastTime();
  if (guard.active == 0) return true;
  // Only the key stored last is compared, so a time that returns after a different one passes
  // again.
  if (key == guard.last_key) {
    LogLine(kRepeatedTime);
    return false;
  }
  guard.last_key = key;
  return true;
}

}  // namespace

void DecodeProgress::CountItem() {
  // Counted before a document can be dropped, so progress also moves for those that give no
  // record. Item 50 of 200 reports 25; the test for a zero total keeps the division defined.
  ++counter;
  if (total != 0 && progress != nullptr) {
    *progress = static_cast<int32_t>(static_cast<double>(counter) * 100.0 / total);
  }
}

void DecodeStatus(CBson& accessor, StatusDecodeContext* context) {
  StatusItem item(accessor);
  context->progress.CountItem();
  // Decoded ahead of the time checks, so these entries are delivered even from a document without
  // a time.
  DecodeArray(item, kKeyCan, &DecodeTransitBusItem, context->can_out);

  const std::string_view time_text = item.Text(kKeyGpsTime);
  if (time_text.empty()) return;
  // Converted at once, because the text may be a view into storage that the next text read
  // overwrites.
  const SYSTEMTIME time = TimeOfText(time_text);
  const int32_t key = TimeKey(time);
  if (!TimeInFilter(key)) {
    // The filter holds back the status record and the other arrays, but entries of the alarms
    // array are still delivered.
    DecodeArray(item, kKeyAlarms, &DecodeAlarmItem, context->alarm_out);
    return;
  }

  DecodeArray(item, kKeyObd, &DecodeObdItem, context->obd_out);
  DecodeArray(item, kKeyHkcan, &DecodeCarBusItem, context->hkcan_out);
  // The record is filled where it is kept, and given up again when the guard
  // refuses it or filling it fails.
  std::vector<StatusRecord>& records = *context->status_out;
  // The reference stays good only while nothing else is appended to records, so the decoders
  // called below must not grow that vector.
  StatusRecord& r = records.emplace_back();
  try {
    r.time = time;
    DecodeSensors(item, &r);
    DecodeMotion(item, &r);
    DecodeVehicleBusKeys(item, &r);
    if (UsesAlarmObjectForm(item, context->format_selector)) {
      DecodeAlarmObject(item, &r, context->alarm_out);
    } else {
      DecodeAlarmArrayForm(item, &r, context->alarm_out);
    }
  } catch (...) {
    records.pop_back();
    throw;
  }
  // Asked last, so a record whose decoding throws does not become the last time. Alarm, obd and
  // hkcan entries already appended stay when the record is dropped.
  if (!PassesLastTimeGuard(key)) records.pop_back();
}

void DecodeCompactStatus(CBson& accessor, CompactDecodeContext* context) {
  StatusItem item(accessor);
  context->progress.CountItem();
  CompactStatusRecord r;
  std::memset(&r, 0, sizeof(r));
  DecodeSensors(item, &r);

  const std::string_view time_text = item.Text(kKeyGpsTime);
  if (time_text.empty()) return;
  const SYSTEMTIME time = TimeOfText(time_text);
  r.time = time;
  const int32_t key = TimeKey(time);
  const bool admitted = TimeInFilter(key);
  if (admitted) DecodeMotion(item, &r);
  // Both arrays are decoded for a document outside the filter or with a repeated time; only a
  // missing time text prevents it.
  DecodeArray(item, kKeyAlarms, &DecodeAlarmItem, context->alarm_out);
  DecodeArray(item, kKeyBwcEvent, &DecodeBwcEventItem, context->bwc_out);
  // The filter result is tested first, so a document it refuses never changes the guard's last
  // key.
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
