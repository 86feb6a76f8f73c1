/*
 * Writes vehicle-bus samples as BSON by walking a table of fields instead of naming keys in code.
 * The public functions pick a record encoder, EncodeEach runs it over the vector, and AppendField
 * stores one value by the type its table entry gives. Overloads on the target, a DocumentBuffer or
 * a bson_t array, choose the route, and both routes share the same record encoders.
 */
#include "records/bus_encoders.h"

#include <cstddef>
#include <cstdint>

#include "document/bson_document.h"
#include "records/bus_fields.h"
#include "records/time_text.h"

namespace bbkconv {
namespace {

void AppendTime(const char* key, const SYSTEMTIME& time, bson_t* doc) {
  char text[kTimeTextCapacity];
  const size_t length = FormatTimeText(time, text);
  // A key length of -1 makes libbson measure the key. It copies the text, so the local array may
  // go out of scope afterwards.
  bson_append_utf8(doc, key, -1, text, static_cast<int>(length));
}

template <typename Record>
void AppendField(const FieldSpec<Record>& field, const Record& r, bson_t* doc) {
  using Type = typename FieldSpec<Record>::Type;
  // The type tells which member of the union was set and may be read; the entry's rule is for
  // readers and plays no part here.
  switch (field.type) {
    case Type::kTime: AppendTime(field.key, LoadField(r, field.member.time), doc); return;
    case Type::kDouble:
      bson_append_double(doc, field.key, -1, LoadField(r, field.member.real));
      return;
    case Type::kInt32:
      bson_append_int32(doc, field.key, -1, LoadField(r, field.member.int32));
      return;
    case Type::kInt64:
      bson_append_int64(doc, field.key, -1, LoadField(r, field.member.int64));
      return;
    // For example, 4294967295 is stored as -1, while values up to 2147483647 look the same.
    case Type::kUint32:
      // Stored as the int32 with the same 32 bits.
      bson_append_int32(doc, field.key, -1,
                        static_cast<int32_t>(LoadField(r, field.member.uint32)));
      return;
    case Type::kUint8:
      // Widened without a sign, so 200 stays 200.
      bson_append_int32(doc, field.key, -1, LoadField(r, field.member.uint8));
      return;
  }
}

// N is deduced from the table, so a new entry is written without a change here.
template <typename Record, size_t N>
void EncodeBusRecord(const FieldSpec<Record> (&fields)[N], const Record& r, bson_t* doc) {
  for (const FieldSpec<Record>& field : fields) AppendField(field, r, doc);
}

void EncodeTransitBusRecord(const TransitBusRecord& r, bson_t* doc) {
  EncodeBusRecord(kTransitBusFields, r, doc);
}

void EncodeCarBusRecord(const CarBusRecord& r, bson_t* doc) {
  EncodeBusRecord(kCarBusFields, r, doc);
}

void EncodeObdRecord(const ObdRecord& r, bson_t* doc) { EncodeBusRecord(kObdFields, r, doc); }

template <typename Record>
bool EncodeEach(const std::vector<Record>& records, void (*encode)(const Record&, bson_t*),
                bson_t* array) {
  ArrayItems items(array);
  for (const Record& record : records) {
    bson_t doc;
    if (!items.Begin(&doc)) break;  // at libbson's maximum size
    encode(record, &doc);
    items.End(&doc);
  }
  return true;
}

template <typename Record>
void EncodeEach(const std::vector<Record>& records, void (*encode)(const Record&, bson_t*),
                DocumentBuffer* array) {
  // One scratch document serves all records; without the Reset, keys of earlier samples would pile
  // up in it.
  BsonDocument doc;
  for (const Record& record : records) {
    doc.Reset();
    encode(record, doc.get());
    if (!array->AppendItem(doc.get())) return;
  }
}

}  // namespace

void EncodeTransitBusRecords(const std::vector<TransitBusRecord>& records, DocumentBuffer* array) {
  EncodeEach(records, &EncodeTransitBusRecord, array);
}

void EncodeCarBusRecords(const std::vector<CarBusRecord>& records, DocumentBuffer* array) {
  EncodeEach(records, &EncodeCarBusRecord, array);
}

void EncodeObdRecords(const std::vector<ObdRecord>& records, DocumentBuffer* array) {
  EncodeEach(records, &EncodeObdRecord, array);
}

bool EncodeTransitBusRecords(const std::vector<TransitBusRecord>& records, bson_t* array) {
  return EncodeEach(records, &EncodeTransitBusRecord, array);
}

bool EncodeCarBusRecords(const std::vector<CarBusRecord>& records, bson_t* array) {
  return EncodeEach(records, &EncodeCarBusRecord, array);
}

bool EncodeObdRecords(const std::vector<ObdRecord>& records, bson_t* array) {
  return EncodeEach(records, &EncodeObdRecord, array);
}

}  // namespace bbkconv
