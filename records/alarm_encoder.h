// The alarm documents of AlarmRecord values, and the alarm-only document.
//
// alarm_document := "type" int32 (0 to 65535), "from" string, "to" string,
//   "bj" int32, "ch" int32, "step" int32, "utf8" int32, "ainfo" string
// alarm_only_document := "gpstime" string (time text of the first record's
//   "from"), "alarms" [alarm_document...]
// ainfo is stored as the host's bytes, up to its first NUL or the end of its
// slot; the utf8 byte tells readers its encoding. The reserved bytes and the
// day of week and milliseconds of both times are never read.
#ifndef BBKCONV_RECORDS_ALARM_ENCODER_H_
#define BBKCONV_RECORDS_ALARM_ENCODER_H_

#include <bson/bson.h>

#include <cstddef>

#include "bbkconv/alarm_record.h"
#include "document/document_buffer.h"

namespace bbkconv {

// Appends the keys of record's alarm document to doc.
void EncodeAlarmRecord(const AlarmRecord& record, bson_t* doc);

// Appends "alarms": the alarm documents of the count records, in order, up
// to the first one the buffer refuses.
void AppendAlarmsArray(const AlarmRecord* records, size_t count, DocumentBuffer* doc);

// Appends the keys of the alarm-only document to doc: a buffer, or a
// document libbson grows. REQUIRES: count > 0.
void EncodeAlarmOnlyDocument(const AlarmRecord* records, size_t count, DocumentBuffer* doc);
void EncodeAlarmOnlyDocument(const AlarmRecord* records, size_t count, bson_t* doc);

}  // namespace bbkconv

#endif  // BBKCONV_RECORDS_ALARM_ENCODER_H_
