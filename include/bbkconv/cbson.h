// The document accessor: reads one BSON document, or one element of a
// document, field by field. Hosts call its methods by their position in the
// virtual table, so the order of the declarations below is the interface and
// never changes.
//
// Modes. A new accessor (CreateBson) is in array mode over an empty array
// document, so every query finds nothing. LoadBuffer and LoadJson switch it to
// document mode. The items of an enumeration are in document mode for embedded
// documents and arrays and in element mode, wrapping one element, otherwise.
//
// Names. A name is a NUL-terminated field name or dotted path ("alarm.btpress",
// "list.0.x"). A field whose whole name matches is found first; otherwise the
// name is split at its first '.' and the rest is looked up inside the embedded
// document or array that the first part names. Arrays read as documents whose
// field names are "0", "1", ... A null name is allowed everywhere; its meaning
// is given per method.
//
// Failures never throw and never crash: a missing field or one of another type
// gives the empty string, 0, 0.0, null or false. The one exception is
// GetArrayItem in document mode, which throws the const char* "Not an Array
// value!".
//
// Ownership. Accessors from CreateBson and GetObject belong to the caller, who
// deletes them through a CBson pointer. Accessors handed to an enumeration
// callback belong to the enumeration and live only during the call.
#ifndef BBKCONV_CBSON_H_
#define BBKCONV_CBSON_H_

#include <cstdint>
#include <string>

#include "bbkconv/export.h"

class CBson;

// An enumeration callback: the item, then the user value of ForEach.
typedef void (*ForEachCallback)(CBson* item, uintptr_t user);
// An enumeration callback: the item, then the second and the first user
// value of ForEachEx, in that order.
typedef void (*ForEachExCallback)(CBson* item, uintptr_t second, uintptr_t first);

class CBson {
 public:
  // Releases the accessor's references to its documents. A buffer given to
  // LoadBuffer is never freed: it belongs to its owner.
  virtual ~CBson() {}

  // Makes this accessor a copy of other: same mode, same bytes (shared, not
  // copied). A null other, or one that is not from this library, changes
  // nothing. Returns this.
  virtual CBson* Assign(const CBson* other) = 0;

  // Document mode with a name: the text of the named string field. Element
  // mode with a null name: the text of the wrapped string element. Anything
  // else, numbers included: the empty string.
  virtual std::string GetString(const char* name) const = 0;
  // As GetString, for numeric fields (double, 32-bit and 64-bit integer): a
  // double truncated toward zero (INT32_MIN when outside the 32-bit range or
  // not a number), a 32-bit integer unchanged, the low 32 bits of a 64-bit
  // integer. Anything else: 0.
  virtual int32_t GetInt(const char* name) const = 0;
  // The same as GetInt for every input.
  virtual int32_t GetLong(const char* name) const = 0;
  // GetDouble rounded to single precision.
  virtual float GetFloat(const char* name) const = 0;
  // As GetInt, but the numeric value as a double (a 64-bit integer as the
  // nearest double). Anything else: 0.0.
  virtual double GetDouble(const char* name) const = 0;
  // Document mode with a name that finds an embedded document or array: a new
  // accessor in document mode over it, pointing into the same bytes, to be
  // deleted by the caller. Bytes given to LoadBuffer must outlive it; a
  // document made by LoadJson lives as long as any accessor over it.
  // Otherwise null.
  virtual CBson* GetObject(const char* name) const = 0;
  // Always null.
  virtual CBson* GetArray(const char* name) const = 0;
  // Document mode: throws the const char* "Not an Array value!". Otherwise 0.
  virtual int32_t GetArrayItem(int32_t unused) const = 0;

  // Reserved places in the table. Each has no effect and returns this.
  virtual CBson* Reserved1(int32_t, int32_t) = 0;
  virtual CBson* Reserved2(int32_t, int32_t) = 0;
  virtual CBson* Reserved3(int32_t, int32_t) = 0;
  virtual CBson* Reserved4(int32_t, int32_t) = 0;
  virtual CBson* Reserved5(int32_t, int32_t, int32_t) = 0;
  virtual CBson* Reserved6(int32_t, int32_t) = 0;
  virtual CBson* Reserved7(int32_t, int32_t, int32_t) = 0;

  // Array mode: the number of elements of the (always empty) array document,
  // so 0. Other modes: 0.
  virtual int32_t GetArraySize() const = 0;
  // Always 6.
  virtual int32_t GetVersion() const = 0;
  // Document mode only. With a name: the number of elements of the named
  // embedded document or array, else 0. With a null name: the number of
  // top-level elements. Other modes: 0.
  virtual int32_t GetCount(const char* name) const = 0;

  // Parses the NUL-terminated JSON text json into a new document, writes the
  // document's display text to the diagnostic output (as it is: no prefix, no
  // line end), switches to document mode and returns true. The empty text
  // gives the empty document. Text that does not parse as one whole document,
  // or whose document nests deeper than 100 levels (see ToString), returns
  // false and leaves the accessor as it was.
  virtual bool LoadJson(const char* json, int32_t unused) = 0;
  // Document mode: the document's first byte and its declared size. Array
  // mode: the same for the empty array document (5 bytes). Element mode: the
  // element's first byte (its type byte) and the size of the whole element.
  // The bytes stay valid as long as the accessor's document. Returns true.
  // REQUIRES: data and size are not null.
  virtual bool GetRawData(const uint8_t** data, int32_t* size) const = 0;
  // Makes the BSON bytes at bson, not copied, the accessor's document and
  // switches to document mode, when the size declared in their first four
  // bytes (little-endian) is greater than 0 and at most 0x0A004000; returns
  // false and changes nothing otherwise. Nothing else is checked here: a
  // document whose final byte is not 0x00 loads but reads as holding no
  // elements, and one whose elements run past its end reads as holding only
  // the elements before that one.
  // REQUIRES: bson holds at least its declared size in bytes, and stays valid
  // and unchanged while this accessor, or any accessor made from it, is used.
  // The declared size is trusted: there is no separate length.
  virtual bool LoadBuffer(const uint8_t* bson, int32_t unused) = 0;
  // Document mode: true when a top-level field has exactly this name (dots
  // are not followed). Element mode: the same inside the wrapped element when
  // it is an embedded document or array. Array mode or a null name: false.
  virtual bool HasField(const char* name) const = 0;
  // As HasField, but the name is a dotted path.
  virtual bool HasDottedField(const char* name) const = 0;

  // Calls callback(item, user) for every element of the embedded document or
  // array under name (the whole document for a null name), in stored order,
  // while stop is null or *stop is 0; *stop is read before every element,
  // also by another thread. Returns false, calling nothing, when name finds
  // no embedded document or array; true when the enumeration ran to its end
  // or was stopped, also in element mode (which enumerates nothing). Returns
  // false after the last element that lies within the document when an
  // element runs past the document's end or is malformed. The thread pauses
  // 1 ms after every 1,001 elements. An exception thrown by the callback
  // passes through. REQUIRES: callback is not null.
  virtual bool ForEach(const char* name, ForEachCallback callback, uintptr_t user,
                       const uint8_t* stop) const = 0;
  // As ForEach without a stop flag; calls callback(item, second, first).
  virtual bool ForEachEx(const char* name, ForEachExCallback callback, uintptr_t first,
                         uintptr_t second) const = 0;
  // Assigns the display text to *out: "{}" for an empty document, otherwise
  // "{ " name ": " value (", " name ": " value)... " }", with each value in
  // the BSON library's display form ("?" for a value it cannot display, such
  // as text that is not UTF-8). Element mode: name ": " value alone.
  // Returns true. Returns false, leaving *out as it was, when the document
  // (element mode: the wrapped embedded document or array) nests deeper than
  // 100 levels, the document itself being level 1 and each embedded
  // document, array or code scope one more, since the text is written by
  // recursion.
  // REQUIRES: out is not null.
  virtual bool ToString(std::string* out) const = 0;
};

// A new accessor in array mode, or null when it cannot be allocated. The
// caller deletes it.
BBKCONV_API CBson* CreateBson();

#endif  // BBKCONV_CBSON_H_
