/*
 * Turns alarm records into BSON, one document per record, and can put a run of them in an array
 * behind a leading time. Each record is encoded into a scratch libbson document, which is then
 * offered whole to a DocumentBuffer. A caller with a bson_t goes through a temporary buffer whose
 * elements are appended to its document at the end.
 */
#include "records/alarm_encoder.h"

#include "document/bson_document.h"
#include "records/fixed_text.h"
#include "records/time_text.h"

namespace bbkconv {
namespace {

void AppendTimeText(bson_t* doc, const char* key, const SYSTEMTIME& time) {
  char text[kTimeTextCapacity];
  const size_t length = FormatTimeText(time, text);
  bson_append_utf8(doc, key, -1, text, static_cast<int>(length));
}

}  // namespace

void EncodeAlarmRecord(const AlarmRecord& record, bson_t* doc) {
  bson_append_int32(doc, "type", 4, record.type);
  AppendTimeText(doc, "from", record.from);
  AppendTimeText(doc, "to", record.to);
  bson_append_int32(doc, "bj", 2, record.bj);
  bson_append_int32(doc, "ch", 2, record.ch);
  bson_append_int32(doc, "step", 4, record.step);
  bson_append_int32(doc, "utf8", 4, record.utf8);
  // The slot may hold no NUL, so the view's size is passed; a length of -1 would make libbson run
  // strlen past it.
  const std::string_view ainfo = SlotText(record.ainfo);
  bson_append_utf8(doc, "ainfo", 5, ainfo.data(), static_cast<int>(ainfo.size()));
}

void AppendAlarmsArray(const AlarmRecord* records, size_t count, DocumentBuffer* doc) {
  if (!doc->BeginArray("alarms")) return;
  BsonDocument alarm;
  for (size_t i = 0; i < count; ++i) {
    alarm.Reset();
    EncodeAlarmRecord(records[i], alarm.get());
    // Break, not return: the array opened above still has to be closed.
    if (!doc->AppendItem(alarm.get())) break;
  }
  doc->End();
}

void EncodeAlarmOnlyDocument(const AlarmRecord* records, size_t count, DocumentBuffer* doc) {
  char text[kTimeTextCapacity];
  const size_t length = FormatTimeText(records[0].from, text);
  doc->AppendText("gpstime", std::string_view(text, length));
  AppendAlarmsArray(records, count, doc);
}

void EncodeAlarmOnlyDocument(const AlarmRecord* records, size_t count, bson_t* doc) {
  DocumentBuffer buffer;
  EncodeAlarmOnlyDocument(records, count, &buffer);
  AppendElementsTo(&buffer, doc);
}

}  // namespace bbkconv
