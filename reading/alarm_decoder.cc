/*
 * Turns alarm items into AlarmRecords and collects the ones that pass the time filter.
 * DecodeAlarmItem decodes each item into a local record and appends it to the caller's vector only
 * if DecodeAlarmRecord returns true. An item without a type or outside the filter is dropped
 * without an error.
 */
#include "reading/alarm_decoder.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/local_text.h"
#include "reading/decoding_state.h"
#include "reading/item_fields.h"

namespace bbkconv {
namespace {

constexpr int32_t kSpanAlarmType = 26;
constexpr int32_t kLongSpanSeconds = 50;

int32_t SecondsOfDay(const SYSTEMTIME& time) {
  return time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
}

// A type-26 alarm that lasts 50 seconds or more, or no time at all, is
// reported as the long alarm type.
int32_t NormalisedType(CBson& item, int32_t type) {
  if (type != kSpanAlarmType) return type;
  const std::string from = item.GetString("from");
  if (from.empty()) return type;
  SYSTEMTIME start{}, end{};
  ParseTimeText(from.c_str(), &start);
  ParseTimeText(item.GetString("to").c_str(), &end);
  // From 10:00:00 to 10:00:50 is 36050 - 36000 = 50, so the type changes; one second less keeps
  // 26.
  const int32_t span = SecondsOfDay(end) - SecondsOfDay(start);
  return (span >= kLongSpanSeconds || span == 0) ? kLongAlarmType : type;
}

// Parses a non-empty time field into *time; returns its time key (0 when
// the field is empty).
int32_t ReadSpanEnd(CBson& item, const char* name, SYSTEMTIME* time) {
  const std::string text = item.GetString(name);
  if (text.empty()) return 0;
  ParseTimeText(text.c_str(), time);
  return TimeKey(*time);
}

}  // namespace

bool DecodeAlarmRecord(CBson& item, AlarmRecord* record) {
  // Members that are not set below, such as the text of an item without ainfo, stay zero.
  std::memset(record, 0, sizeof(*record));
  if (!item.HasField("type")) return false;
  record->type = static_cast<uint16_t>(NormalisedType(item, item.GetInt("type")));
  record->bj = static_cast<uint8_t>(item.GetInt("bj"));
  record->ch = static_cast<uint8_t>(item.GetInt("ch"));
  record->step = static_cast<uint8_t>(item.GetInt("step"));
  const bool utf8_text = item.GetInt("utf8") == 1;
  const int32_t start_key = ReadSpanEnd(item, "from", &record->from);
  const int32_t end_key = ReadSpanEnd(item, "to", &record->to);
  // Tested before the text is converted, which spares that work for dropped items. On false the
  // record is partly filled.
  if (!RangeTouchesFilter(start_key, end_key)) return false;
  const std::string text = item.GetString("ainfo");
  if (!text.empty()) {
    if (utf8_text) {
      Utf8ToLocalText(text.c_str(), record->ainfo, sizeof(record->ainfo));
    } else {
      CopyToSlot(text, record->ainfo);
    }
  }
  return true;
}

// user must hold the address of a std::vector<AlarmRecord> that outlives the call.
void DecodeAlarmItem(CBson* item, uintptr_t user) {
  AlarmRecord record;
  if (DecodeAlarmRecord(*item, &record)) {
    reinterpret_cast<std::vector<AlarmRecord>*>(user)->push_back(record);
  }
}

}  // namespace bbkconv
