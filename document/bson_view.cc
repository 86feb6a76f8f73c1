#include "document/bson_view.h"

#include <cstring>

#include "platform/le_coding.h"

namespace bbkconv {
namespace {

// The declared size is the document's first four bytes.
constexpr int64_t kSizeWordBytes = 4;

// Bytes of a length-prefixed string value: the length word, then the bytes
// with their final NUL (libbson's length leaves the NUL out).
uint32_t StringValueSize(uint32_t length) { return 4 + length + 1; }

uint32_t ValueSize(const bson_iter_t& element) {
  uint32_t length = 0;
  switch (bson_iter_type(&element)) {
    case BSON_TYPE_DOUBLE:
    case BSON_TYPE_INT64:
    case BSON_TYPE_DATE_TIME:
    case BSON_TYPE_TIMESTAMP: return 8;
    case BSON_TYPE_INT32: return 4;
    case BSON_TYPE_BOOL: return 1;
    case BSON_TYPE_OID: return 12;
    case BSON_TYPE_DECIMAL128: return 16;
    case BSON_TYPE_UTF8: bson_iter_utf8(&element, &length); return StringValueSize(length);
    case BSON_TYPE_CODE: bson_iter_code(&element, &length); return StringValueSize(length);
    case BSON_TYPE_SYMBOL: bson_iter_symbol(&element, &length); return StringValueSize(length);
    case BSON_TYPE_DOCUMENT:
    case BSON_TYPE_ARRAY: return ContainerBytes(element).size;
    case BSON_TYPE_BINARY: {
      bson_subtype_t subtype;
      const uint8_t* bytes = nullptr;
      bson_iter_binary(&element, &subtype, &length, &bytes);
      // The old binary subtype repeats the length inside the data, and libbson
      // hands back the data after that second length word.
      const uint32_t inner_length_word = subtype == BSON_SUBTYPE_BINARY_DEPRECATED ? 4 : 0;
      return 4 + 1 + inner_length_word + length;
    }
    case BSON_TYPE_REGEX: {
      const char* options = nullptr;
      const char* pattern = bson_iter_regex(&element, &options);
      return static_cast<uint32_t>(std::strlen(pattern) + 1 + std::strlen(options) + 1);
    }
    case BSON_TYPE_DBPOINTER: {
      const char* collection = nullptr;
      const bson_oid_t* oid = nullptr;
      bson_iter_dbpointer(&element, &length, &collection, &oid);
      return StringValueSize(length) + 12;
    }
    case BSON_TYPE_CODEWSCOPE: {
      uint32_t scope_size = 0;
      const uint8_t* scope = nullptr;
      bson_iter_codewscope(&element, &length, &scope_size, &scope);
      return 4 + StringValueSize(length) + scope_size;
    }
    default:  // null, undefined, min key, max key
      return 0;
  }
}

}  // namespace

bool IsValidDeclaredSize(int32_t size) { return size > 0 && size <= kMaxDocumentSize; }

int32_t DeclaredSize(const uint8_t* data) { return DecodeFixedInt32(data); }

bool IsDocumentWithin(const uint8_t* bytes, int64_t held) {
  return held >= kSizeWordBytes && DeclaredSize(bytes) <= held;
}

bool BeginElements(const DocumentBytes& doc, bson_iter_t* iter) {
  return doc.data != nullptr && bson_iter_init_from_data(iter, doc.data, doc.size);
}

// libbson records where it refused an element in err_off and leaves it 0 when
// the iteration reached the document's final byte.
bool StoppedOnMalformedElement(const bson_iter_t& iter) { return iter.err_off != 0; }

int32_t CountElements(const DocumentBytes& doc) {
  bson_iter_t iter;
  if (!BeginElements(doc, &iter)) return 0;
  int32_t count = 0;
  while (bson_iter_next(&iter)) ++count;
  return count;
}

bool FindField(const DocumentBytes& doc, const char* name, bson_iter_t* found) {
  bson_iter_t iter;
  if (!BeginElements(doc, &iter) || !bson_iter_find_w_len(&iter, name, -1)) return false;
  *found = iter;
  return true;
}

bool FindDotted(const DocumentBytes& doc, const char* name, bson_iter_t* found) {
  // A loop, not recursion: a name with many dots costs no stack.
  DocumentBytes current = doc;
  const char* rest = name;
  for (;;) {
    if (FindField(current, rest, found)) return true;
    const char* dot = std::strchr(rest, '.');
    if (dot == nullptr) return false;
    bson_iter_t head;
    if (!BeginElements(current, &head) ||
        !bson_iter_find_w_len(&head, rest, static_cast<int>(dot - rest)) || !HoldsContainer(head)) {
      return false;
    }
    current = ContainerBytes(head);
    if (!HasRoomForElements(current.size)) return false;
    rest = dot + 1;
  }
}

// Every iterator handed to the readers below sits on an element that
// bson_iter_next has already checked to lie within its document, so the
// element's type and value are read without libbson checking them again.
bool HoldsContainer(const bson_iter_t& element) {
  const bson_type_t type = bson_iter_type_unsafe(&element);
  return type == BSON_TYPE_DOCUMENT || type == BSON_TYPE_ARRAY;
}

DocumentBytes ContainerBytes(const bson_iter_t& element) {
  DocumentBytes bytes;
  if (BSON_ITER_HOLDS_DOCUMENT(&element)) {
    bson_iter_document(&element, &bytes.size, &bytes.data);
  } else {
    bson_iter_array(&element, &bytes.size, &bytes.data);
  }
  return bytes;
}

bool HoldsNumber(const bson_iter_t& element) {
  const bson_type_t type = bson_iter_type_unsafe(&element);
  return type == BSON_TYPE_DOUBLE || type == BSON_TYPE_INT32 || type == BSON_TYPE_INT64;
}

int32_t NumberAsInt32(const bson_iter_t& element) {
  return NumberAsInt32(ReadElementValue(element));
}

double NumberAsDouble(const bson_iter_t& element) {
  return NumberAsDouble(ReadElementValue(element));
}

std::string_view StringValue(const bson_iter_t& element) { return ReadElementValue(element).text; }

uint32_t ElementSize(const bson_iter_t& element) {
  return 1 + bson_iter_key_len(&element) + 1 + ValueSize(element);
}

}  // namespace bbkconv
