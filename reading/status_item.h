// The fields of one status document as the status decoders read them. With
// the library's own accessor in document mode, the document's elements are
// passed once and every field is then a slot (the "alarm" object's and the
// "gps" array's elements are passed once too, the first time one of them is
// asked for). With any other accessor, or a document holding element names
// with a '.', each answer comes from the accessor's own methods by name, and
// the answers are the same.
#ifndef BBKCONV_READING_STATUS_ITEM_H_
#define BBKCONV_READING_STATUS_ITEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbkconv/cbson.h"
#include "document/bson_view.h"
#include "document/element_slots.h"

namespace bbkconv {

// The top-level keys of a status document in the order in which the
// library's writer stores them: those the decoders read, and the three
// flags of the vehicle-bus group that they do not read but that keep the
// order predictable.
enum StatusKey : uint8_t {
  kKeyGpsTime,
  kKeyX,
  kKeyY,
  kKeyZ,
  kKeyTempIn,
  kKeyTempOut,
  kKeyCspeed,
  kKeyGps,
  kKeySpeed,
  kKeyDirection,
  kKeyVoltage,
  kKeyCanBus,
  kKeyCanUnitSpeed,
  kKeyCanGps,
  kKeyCanSpeed,
  kKeyCanSpeedType,
  kKeyCanHeadlight,
  kKeyCanSignalLeft,
  kKeyCanSignalRight,
  kKeyCanBrake,
  kKeyCanOdometerShort,
  kKeyCanOdometerWhole,
  kKeyCanValidWhole,
  kKeyCanTachoLink,
  kKeyCanKeyPosition,
  kKeyCanValidKey,
  kKeyAlarm,
  kKeyAlarms,
  kKeyBwcEvent,
  kKeyObd,
  kKeyCan,
  kKeyHkcan,
  kStatusKeyCount
};

// The keys of the "alarm" object in the writer's order: alarm bits 0 to 12,
// "userN" and "unN" for inputs 1 to 8, the button's two keys and "un9".
constexpr int kAlarmBitKeyCount = 13;
enum AlarmKey : uint8_t {
  kAlarmBit0,
  kAlarmUser1 = kAlarmBit0 + kAlarmBitKeyCount,
  kAlarmUn1,
  kAlarmBtEvent1 = kAlarmUser1 + 2 * 8,
  kAlarmBtPress,
  kAlarmUn9,
  kAlarmKeyCount
};

constexpr AlarmKey AlarmBitKey(int bit) { return static_cast<AlarmKey>(kAlarmBit0 + bit); }
// "userN" of inputs 1 to 8.
constexpr AlarmKey InputAlarmKey(int input) {
  return static_cast<AlarmKey>(kAlarmUser1 + 2 * (input - 1));
}
// "unN" of inputs 1 to 9.
constexpr AlarmKey InputNameKey(int input) {
  return input == 9 ? kAlarmUn9 : static_cast<AlarmKey>(kAlarmUn1 + 2 * (input - 1));
}

class StatusItem {
 public:
  explicit StatusItem(CBson& item);
  StatusItem(const StatusItem&) = delete;
  StatusItem& operator=(const StatusItem&) = delete;

  // HasField(name).
  bool Has(StatusKey key) const { return slots_ ? Top(key) != nullptr : HasByName(key); }
  // HasField(name); when true, *value is GetInt(name) or GetDouble(name).
  bool Int(StatusKey key, int32_t* value) const {
    if (!slots_) return IntByName(key, value);
    const ElementValue* found = Top(key);
    return found != nullptr && (*value = NumberAsInt32(*found), true);
  }
  bool Double(StatusKey key, double* value) const {
    if (!slots_) return DoubleByName(key, value);
    const ElementValue* found = Top(key);
    return found != nullptr && (*value = NumberAsDouble(*found), true);
  }
  // GetInt(name).
  int32_t IntOrZero(StatusKey key) const {
    if (!slots_) return IntOrZeroByName(key);
    const ElementValue* found = Top(key);
    return found != nullptr ? NumberAsInt32(*found) : 0;
  }
  // GetString(name) as a view that lives until the next call; its bytes are
  // followed by a NUL, so data() is the text as a C string.
  std::string_view Text(StatusKey key) {
    if (!slots_) return TextByName(key);
    const ElementValue* found = Top(key);
    return found != nullptr ? StringValue(*found) : std::string_view();
  }
  // GetDouble("gps.0") or GetDouble("gps.1").
  double GpsCoordinate(int index) {
    if (!slots_) return GpsCoordinateByPath(index);
    if (!gps_filled_) FillGps();
    const ElementValue* found = gps_.Find(static_cast<size_t>(index));
    return found != nullptr ? NumberAsDouble(*found) : 0.0;
  }
  // GetInt("alarm." + name).
  int32_t AlarmInt(AlarmKey key) {
    if (!slots_) return AlarmIntByPath(key);
    const ElementValue* found = InAlarm(key);
    return found != nullptr ? NumberAsInt32(*found) : 0;
  }
  // HasDottedField("alarm." + name); when true, *text is GetString of it, a
  // view that lives until the next call.
  bool AlarmText(AlarmKey key, std::string_view* text) {
    if (!slots_) return AlarmTextByPath(key, text);
    const ElementValue* found = InAlarm(key);
    return found != nullptr && (*text = StringValue(*found), true);
  }
  // When the key names a container holding elements (HasField and GetCount
  // above 0), ForEach(name, decoder, user) without a stop flag.
  void ForEachItem(StatusKey key, ForEachCallback decoder, uintptr_t user) const;

 private:
  const ElementValue* Top(StatusKey key) const { return top_.Find(key); }
  const ElementValue* InAlarm(AlarmKey key) {
    if (!alarm_filled_) FillAlarm();
    return alarm_.Find(key);
  }
  void FillAlarm();
  void FillGps();

  // The answers through the accessor's methods by name.
  bool HasByName(StatusKey key) const;
  bool IntByName(StatusKey key, int32_t* value) const;
  bool DoubleByName(StatusKey key, double* value) const;
  int32_t IntOrZeroByName(StatusKey key) const;
  std::string_view TextByName(StatusKey key);
  double GpsCoordinateByPath(int index) const;
  int32_t AlarmIntByPath(AlarmKey key) const;
  bool AlarmTextByPath(AlarmKey key, std::string_view* text);

  CBson& item_;
  bool slots_ = false;  // answers come from the slots
  ElementSlots<kStatusKeyCount> top_;
  bool alarm_filled_ = false;
  ElementSlots<kAlarmKeyCount> alarm_;
  bool gps_filled_ = false;
  ElementSlots<2> gps_;
  std::string storage_;
};

}  // namespace bbkconv

#endif  // BBKCONV_READING_STATUS_ITEM_H_
