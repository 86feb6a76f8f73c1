// Decoder of the "alarms" array: one alarm document to one AlarmRecord.
#ifndef BBKCONV_READING_ALARM_DECODER_H_
#define BBKCONV_READING_ALARM_DECODER_H_

#include <cstdint>

#include "bbkconv/alarm_record.h"
#include "bbkconv/cbson.h"

namespace bbkconv {

// The alarm type of a long or instantaneous type-26 alarm.
constexpr uint16_t kLongAlarmType = 1000;

// Fills *record from item. Returns false, leaving no record, when the item
// has no "type" or its span does not touch the time-of-day filter.
bool DecodeAlarmRecord(CBson& item, AlarmRecord* record);

// user: std::vector<AlarmRecord>*.
void DecodeAlarmItem(CBson* item, uintptr_t user);

}  // namespace bbkconv

#endif  // BBKCONV_READING_ALARM_DECODER_H_
