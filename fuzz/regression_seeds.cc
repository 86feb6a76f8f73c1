#include "fuzz/regression_seeds.h"

#include <bson/bson.h>

#include "document/bson_nesting.h"
#include "platform/le_coding.h"

namespace bbkconv_fuzz {
namespace {

using Bytes = std::vector<uint8_t>;

// The levels a record's field adds below the stream document, the "bson"
// array and the record itself.
constexpr int kRecordLevels = 3;
// Far past the limit, yet small enough for libFuzzer to mutate quickly.
constexpr int kFarPastTheLimit = 2000;

Bytes BytesOf(const bson_t* doc) {
  const uint8_t* data = bson_get_data(doc);
  return Bytes(data, data + doc->len);
}

// A stream document whose "bson" array holds record alone.
Bytes StreamOf(const bson_t* record) {
  bson_t records;
  bson_t* stream = bson_new();
  BSON_APPEND_ARRAY_BEGIN(stream, "bson", &records);
  BSON_APPEND_DOCUMENT(&records, "0", record);
  bson_append_array_end(stream, &records);
  Bytes bytes = BytesOf(stream);
  bson_destroy(stream);
  return bytes;
}

Bytes FromJson(const char* json) {
  bson_error_t error;
  bson_t* doc = bson_new_from_json(reinterpret_cast<const uint8_t*>(json), -1, &error);
  if (doc == nullptr) return Bytes();
  Bytes bytes = BytesOf(doc);
  bson_destroy(doc);
  return bytes;
}

// A document depth levels deep: each level but the deepest holds one
// element "0" of type (0x03 or 0x04) whose value is the next level. Written
// front to back, since libbson builds nested documents by recursion.
Bytes Nested(int depth, uint8_t type) {
  Bytes out;
  for (int level = 1; level <= depth; ++level) {
    out.resize(out.size() + 4);
    bbkconv::EncodeFixed32(out.data() + out.size() - 4,
                           static_cast<uint32_t>(5 + 8 * (depth - level)));
    if (level < depth) out.insert(out.end(), {type, '0', 0});
  }
  out.insert(out.end(), static_cast<size_t>(depth), 0);
  return out;
}

// A status stream of one record whose field "deep" is an embedded document,
// an array or a code-with-scope value over nested.
Bytes RecordHolding(const Bytes& nested, bson_type_t type) {
  bson_t value;
  if (!bson_init_static(&value, nested.data(), nested.size())) return Bytes();
  bson_t* record = bson_new();
  BSON_APPEND_UTF8(record, "gpstime", "2026-12-22 08:30:00");
  BSON_APPEND_INT32(record, "speed", 3);
  if (type == BSON_TYPE_CODEWSCOPE) {
    BSON_APPEND_CODE_WITH_SCOPE(record, "deep", "f()", &value);
  } else if (type == BSON_TYPE_ARRAY) {
    BSON_APPEND_ARRAY(record, "deep", &value);
  } else {
    BSON_APPEND_DOCUMENT(record, "deep", &value);
  }
  Bytes bytes = StreamOf(record);
  bson_destroy(record);
  return bytes;
}

// A status stream of one record holding one element of every type libbson
// reads, then the field "deep" over nested, so that a scan must step over
// each value exactly to reach it.
Bytes EveryTypeThenNested(const Bytes& nested) {
  bson_t value;
  if (!bson_init_static(&value, nested.data(), nested.size())) return Bytes();
  bson_t* scope = BCON_NEW("x", BCON_INT32(1));
  bson_t* items = BCON_NEW("0", BCON_INT32(1));
  bson_oid_t oid;
  bson_oid_init_from_string(&oid, "0123456789abcdef01234567");
  bson_decimal128_t decimal;
  bson_decimal128_from_string("1.5", &decimal);
  const uint8_t binary[] = {1, 2, 3};
  bson_t* record = bson_new();
  BSON_APPEND_DOUBLE(record, "double", 1.5);
  BSON_APPEND_UTF8(record, "utf8", "text");
  BSON_APPEND_DOCUMENT(record, "document", scope);
  BSON_APPEND_ARRAY(record, "array", items);
  BSON_APPEND_BINARY(record, "binary", BSON_SUBTYPE_BINARY, binary, sizeof(binary));
  BSON_APPEND_BINARY(record, "old_binary", BSON_SUBTYPE_BINARY_DEPRECATED, binary, sizeof(binary));
  BSON_APPEND_UNDEFINED(record, "undefined");
  BSON_APPEND_OID(record, "oid", &oid);
  BSON_APPEND_BOOL(record, "bool", true);
  BSON_APPEND_DATE_TIME(record, "date", 1);
  BSON_APPEND_NULL(record, "null");
  BSON_APPEND_REGEX(record, "regex", "a+", "i");
  BSON_APPEND_DBPOINTER(record, "dbpointer", "coll", &oid);
  BSON_APPEND_CODE(record, "code", "f()");
  BSON_APPEND_SYMBOL(record, "symbol", "s");
  BSON_APPEND_CODE_WITH_SCOPE(record, "codewscope", "g()", scope);
  BSON_APPEND_INT32(record, "int32", 1);
  BSON_APPEND_TIMESTAMP(record, "timestamp", 1, 2);
  BSON_APPEND_INT64(record, "int64", 1);
  BSON_APPEND_DECIMAL128(record, "decimal128", &decimal);
  BSON_APPEND_MAXKEY(record, "maxkey");
  BSON_APPEND_MINKEY(record, "minkey");
  BSON_APPEND_DOCUMENT(record, "deep", &value);
  Bytes bytes = StreamOf(record);
  bson_destroy(record);
  bson_destroy(items);
  bson_destroy(scope);
  return bytes;
}

}  // namespace

std::vector<RegressionSeed> RegressionSeeds() {
  constexpr int kAtTheLimit = bbkconv::kMaxNestingDepth - kRecordLevels;
  return {
      // Names of other types read as empty texts, whose views have no bytes.
      {"alarm_names_not_text",
       FromJson(R"({"bson": [{"gpstime": "2026-12-22 08:30:00", "gps": [114.1, 22.5],
                   "speed": 3, "alarm": {"un1": 5, "un2": null, "un3": {"a": 1},
                   "btevent1": 1, "un9": 7.5}}]})")},
      // Getter results whose sum leaves the 32-bit range.
      {"numbers_at_int32_edges",
       FromJson(R"({"speed": 2147483647, "cspeed": -2147483648, "voltage": 2147483647,
                   "gps": [2147483647, -2147483648],
                   "bson": [{"gpstime": "2026-12-22 08:30:00", "speed": 2147483647,
                             "gps": [2147483647, 2147483647]}]})")},
      {"documents_at_nesting_limit",
       RecordHolding(Nested(kAtTheLimit, BSON_TYPE_DOCUMENT), BSON_TYPE_DOCUMENT)},
      {"documents_past_nesting_limit",
       RecordHolding(Nested(kAtTheLimit + 1, BSON_TYPE_DOCUMENT), BSON_TYPE_DOCUMENT)},
      {"arrays_far_past_nesting_limit",
       RecordHolding(Nested(kFarPastTheLimit, BSON_TYPE_ARRAY), BSON_TYPE_ARRAY)},
      {"every_type_then_past_nesting_limit",
       EveryTypeThenNested(Nested(kAtTheLimit + 1, BSON_TYPE_DOCUMENT))},
      {"code_scope_past_nesting_limit",
       RecordHolding(Nested(kAtTheLimit + 1, BSON_TYPE_DOCUMENT), BSON_TYPE_CODEWSCOPE)},
  };
}

}  // namespace bbkconv_fuzz
