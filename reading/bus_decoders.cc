#include "reading/bus_decoders.h"

#include <cstddef>
#include <cstring>

#include "reading/item_fields.h"
#include "reading/record_fields.h"
#include "records/bus_fields.h"

namespace bbkconv {
namespace {

// The keys of a family's table, in table order, for RecordFields.
template <size_t N>
struct KeyList {
  const char* keys[N];
};

template <typename Record, size_t N>
constexpr KeyList<N> KeysOf(const FieldSpec<Record> (&fields)[N]) {
  KeyList<N> list{};
  for (size_t i = 0; i < N; ++i) list.keys[i] = fields[i].key;
  return list;
}

// The names of the family whose table is fields, made once; each family
// has its own record type, so its own instance.
template <typename Record, size_t N>
const RecordNames<N>& NamesOfTable(const FieldSpec<Record> (&fields)[N]) {
  static const KeyList<N> list = KeysOf(fields);
  static const RecordNames<N> names(list.keys);
  return names;
}

// A number field read by an integer rule: GetInt, GetLong, or the double
// truncated toward zero (saturating instead of being undefined).
template <size_t N>
int64_t IntegerOf(Rule rule, size_t index, const RecordFields<N>& fields) {
  switch (rule) {
    case Rule::kInt: return fields.Int(index);
    case Rule::kLong: return fields.Long(index);
    default: return TruncatedDouble(fields.Double(index));
  }
}

// Narrower fields keep the low bits of the integer read.
template <typename Record, size_t N>
void PutField(const FieldSpec<Record>& field, size_t index, RecordFields<N>* fields, Record* r) {
  using Type = typename FieldSpec<Record>::Type;
  const typename FieldSpec<Record>::Member& m = field.member;
  switch (field.type) {
    case Type::kTime: StoreField(m.time, TimeOfText(fields->String(index)), r); return;
    case Type::kDouble: StoreField(m.real, fields->Double(index), r); return;
    case Type::kInt32:
      StoreField(m.int32, static_cast<int32_t>(IntegerOf(field.rule, index, *fields)), r);
      return;
    case Type::kInt64: StoreField(m.int64, IntegerOf(field.rule, index, *fields), r); return;
    case Type::kUint32:
      StoreField(m.uint32, static_cast<uint32_t>(IntegerOf(field.rule, index, *fields)), r);
      return;
    case Type::kUint8:
      StoreField(m.uint8, static_cast<uint8_t>(IntegerOf(field.rule, index, *fields)), r);
      return;
  }
}

template <typename Record, size_t N>
Record DecodeBusRecord(const FieldSpec<Record> (&table)[N], CBson& item) {
  RecordFields<N> fields(item, NamesOfTable(table));
  Record r;
  std::memset(&r, 0, sizeof(r));
  for (size_t i = 0; i < N; ++i) PutField(table[i], i, &fields, &r);
  return r;
}

template <typename Record>
void Append(uintptr_t user, const Record& record) {
  reinterpret_cast<std::vector<Record>*>(user)->push_back(record);
}

}  // namespace

TransitBusRecord DecodeTransitBusRecord(CBson& item) {
  return DecodeBusRecord(kTransitBusFields, item);
}

CarBusRecord DecodeCarBusRecord(CBson& item) { return DecodeBusRecord(kCarBusFields, item); }

ObdRecord DecodeObdRecord(CBson& item) { return DecodeBusRecord(kObdFields, item); }

void DecodeTransitBusItem(CBson* item, uintptr_t user) {
  if (user != 0) Append(user, DecodeTransitBusRecord(*item));
}

void DecodeCarBusItem(CBson* item, uintptr_t user) {
  if (user != 0) Append(user, DecodeCarBusRecord(*item));
}

void DecodeObdItem(CBson* item, uintptr_t user) { Append(user, DecodeObdRecord(*item)); }

}  // namespace bbkconv
