/*
 * Builds BSON for camera events. EncodeBwcEvent fills one document, AppendBwcEventArray offers
 * such documents to a buffer one by one, and EncodeBwcOnlyDocument puts the first event's time
 * ahead of that array. The bson_t form runs the buffer form first and then appends its elements,
 * so both give the same keys in the same order.
 */
#include "records/bwc_event_encoder.h"

#include <cstdint>
#include <string>

#include "document/bson_document.h"
#include "records/fixed_text.h"
#include "records/time_text.h"

namespace bbkconv {
namespace {

void AppendText(bson_t* doc, const char* key, std::string_view text) {
  bson_append_utf8(doc, key, -1, text.data(), static_cast<int>(text.size()));
}

}  // namespace

void EncodeBwcEvent(const BwcEventRecord& record, bson_t* doc) {
  const SYSTEMTIME time = record.time;  // a copy: the record is byte-packed
  AppendText(doc, "time", FormatTimeTextFourDigitYear(time));
  // The number after a literal key is its length without the NUL and must change with the key.
  bson_append_int32(doc, "race", 4, record.race);
  bson_append_int32(doc, "mtype", 5, record.mtype);
  bson_append_int32(doc, "stype", 5, record.stype);
  // For example, 4294967295 is stored as -1; a cast back to unsigned restores it.
  bson_append_int32(doc, "ctype", 5, static_cast<int32_t>(record.ctype));
  AppendText(doc, "pid", SlotText(record.pid));
  AppendText(doc, "bwcs", SlotText(record.bwcs));
  AppendText(doc, "mdvrs", SlotText(record.mdvrs));
  AppendText(doc, "vehicle", SlotText(record.vehicle));
  AppendText(doc, "did", SlotText(record.did));
  AppendText(doc, "ekey", SlotText(record.ekey));
  AppendText(doc, "kinfo", SlotText(record.kinfo));
}

void AppendBwcEventArray(const BwcEventRecord* records, size_t count, DocumentBuffer* doc) {
  if (!doc->BeginArray("bwcevent")) return;
  BsonDocument event;
  for (size_t i = 0; i < count; ++i) {
    event.Reset();
    EncodeBwcEvent(records[i], event.get());
    if (!doc->AppendItem(event.get())) break;
  }
  doc->End();
}

void EncodeBwcOnlyDocument(const BwcEventRecord* records, size_t count, DocumentBuffer* doc) {
  // Copied out of the packed record before formatting, as in EncodeBwcEvent.
  const SYSTEMTIME first_time = records[0].time;
  char text[kTimeTextCapacity];
  const size_t length = FormatTimeText(first_time, text);
  doc->AppendText("gpstime", std::string_view(text, length));
  AppendBwcEventArray(records, count, doc);
}

void EncodeBwcOnlyDocument(const BwcEventRecord* records, size_t count, bson_t* doc) {
  // Passing &buffer selects the DocumentBuffer overload, so the call below does not recurse.
  DocumentBuffer buffer;
  EncodeBwcOnlyDocument(records, count, &buffer);
  AppendElementsTo(&buffer, doc);
}

}  // namespace bbkconv
