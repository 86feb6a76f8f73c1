// Read-only views of BSON bytes through libbson's validated iterators: the
// declared-size rule, the dotted lookup, the numeric conversions and the size
// of one element. Nothing here copies document bytes or allocates.
//
// document := size:int32le element* 0x00
//   size:    the whole document in bytes, this word and the final 0x00 included
//   element: type:uint8 name:cstring value; libbson refuses an element whose
//            value would reach the final byte, so a document whose elements run
//            past its declared end yields only the elements before that one.
#ifndef BBKCONV_DOCUMENT_BSON_VIEW_H_
#define BBKCONV_DOCUMENT_BSON_VIEW_H_

#include <bson/bson.h>

#include <cstdint>
#include <string_view>

#include "container/file_format.h"

namespace bbkconv {

// The largest declared size a loaded document or an enumerated source may have.
constexpr int32_t kMaxDocumentSize = static_cast<int32_t>(kMaxStreamDocumentSize);
static_assert(kMaxDocumentSize == 0x0A004000, "160 MiB plus 16 KiB");
// The size of a document without elements: the size word and the final byte.
constexpr uint32_t kEmptyDocumentSize = 5;

// True when 0 < size <= kMaxDocumentSize.
bool IsValidDeclaredSize(int32_t size);
// True when a container's declared size leaves room for an element.
inline bool HasRoomForElements(uint32_t size) { return size > kEmptyDocumentSize; }

// The bytes of one document: data points at its size word and size is the
// size that word declares. The bytes belong to someone else.
struct DocumentBytes {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

// Reads the declared size of the document at data.
// REQUIRES: data holds at least four bytes.
int32_t DeclaredSize(const uint8_t* data);

// True when the held bytes at bytes hold a size word and the size it
// declares is no more than held, so that a reader trusting the declared size
// reads only bytes that exist. A negative declared size passes; the reader's
// own checks refuse it.
// REQUIRES: bytes holds held bytes.
bool IsDocumentWithin(const uint8_t* bytes, int64_t held);

// Places iter before the first element of doc. False, with nothing to
// iterate, when doc is shorter than an empty document or its final byte is not
// 0x00.
// REQUIRES: doc.data holds doc.size bytes.
bool BeginElements(const DocumentBytes& doc, bson_iter_t* iter);

// True when the iteration that iter performed ended on an element that libbson
// refused (running past the end, malformed, or of an unknown type) rather than
// on the final byte. Only meaningful after bson_iter_next returned false.
bool StoppedOnMalformedElement(const bson_iter_t& iter);

// The number of elements of doc that lie within it, counted in stored order
// up to the first one libbson refuses.
int32_t CountElements(const DocumentBytes& doc);

// The first top-level element of doc named exactly name. False when none.
bool FindField(const DocumentBytes& doc, const char* name, bson_iter_t* found);
// The dotted lookup: a top-level element named exactly name is found first;
// otherwise name is split at its first '.', the part before it must name a
// non-empty embedded document or array, and the rest is looked up inside it
// by the same rule. False when the lookup fails.
bool FindDotted(const DocumentBytes& doc, const char* name, bson_iter_t* found);

// True for an embedded document (0x03) or an array (0x04).
bool HoldsContainer(const bson_iter_t& element);
// The bytes of the embedded document or array at element.
// REQUIRES: HoldsContainer(element).
DocumentBytes ContainerBytes(const bson_iter_t& element);

// True for a double (0x01), a 32-bit integer (0x10) or a 64-bit integer (0x12).
bool HoldsNumber(const bson_iter_t& element);
// A double truncated toward zero (INT32_MIN outside the 32-bit range or for
// NaN), a 32-bit integer unchanged, the low 32 bits of a 64-bit integer; 0
// for every other type.
int32_t NumberAsInt32(const bson_iter_t& element);
// A double unchanged, a 32-bit integer exactly, a 64-bit integer as the
// nearest double; 0.0 for every other type.
double NumberAsDouble(const bson_iter_t& element);

// The text of a string element (0x02); empty for every other type.
std::string_view StringValue(const bson_iter_t& element);

// An element's value, read once, for readers that keep it after the
// iteration has moved on. The readers below give the answers of the
// iterator's readers above.
struct ElementValue {
  bson_type_t type = BSON_TYPE_EOD;
  double real = 0.0;        // a double
  int64_t integer = 0;      // a 32-bit or 64-bit integer
  std::string_view text;    // a string; its bytes are followed by a NUL
  DocumentBytes container;  // an embedded document or array
};
// REQUIRES: bson_iter_next placed element on the element, and value is a
// default ElementValue.
inline void ReadElementValue(const bson_iter_t& element, ElementValue* value) {
  value->type = bson_iter_type_unsafe(&element);
  switch (value->type) {
    case BSON_TYPE_DOUBLE: value->real = bson_iter_double_unsafe(&element); break;
    case BSON_TYPE_INT32: value->integer = bson_iter_int32_unsafe(&element); break;
    case BSON_TYPE_INT64: value->integer = bson_iter_int64_unsafe(&element); break;
    case BSON_TYPE_UTF8: {
      size_t length = 0;
      const char* text = bson_iter_utf8_unsafe(&element, &length);
      value->text = std::string_view(text, length);
      break;
    }
    case BSON_TYPE_DOCUMENT:
    case BSON_TYPE_ARRAY: value->container = ContainerBytes(element); break;
    default: break;
  }
}
inline ElementValue ReadElementValue(const bson_iter_t& element) {
  ElementValue value;
  ReadElementValue(element, &value);
  return value;
}
inline bool HoldsContainer(const ElementValue& value) {
  return value.type == BSON_TYPE_DOCUMENT || value.type == BSON_TYPE_ARRAY;
}
// True when the double truncates toward zero to an int32.
inline bool TruncatesIntoInt32(double value) {
  return value > -2147483649.0 && value < 2147483648.0;
}
inline int32_t NumberAsInt32(const ElementValue& value) {
  switch (value.type) {
    case BSON_TYPE_DOUBLE:
      // The value the 32-bit platform's conversion gave for such doubles.
      if (!TruncatesIntoInt32(value.real)) return INT32_MIN;
      return static_cast<int32_t>(value.real);
    case BSON_TYPE_INT32:
    case BSON_TYPE_INT64:
      // A 32-bit integer unchanged, a 64-bit one's low 32 bits.
      return static_cast<int32_t>(static_cast<uint32_t>(value.integer));
    default: return 0;
  }
}
inline double NumberAsDouble(const ElementValue& value) {
  switch (value.type) {
    case BSON_TYPE_DOUBLE: return value.real;
    case BSON_TYPE_INT32:
    case BSON_TYPE_INT64: return static_cast<double>(value.integer);
    default: return 0.0;
  }
}
inline std::string_view StringValue(const ElementValue& value) { return value.text; }

// The size in bytes of the whole element at element: type byte, name, value.
uint32_t ElementSize(const bson_iter_t& element);

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_BSON_VIEW_H_
