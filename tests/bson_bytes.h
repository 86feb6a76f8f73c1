// Tiny builders of BSON bytes, written out from the layout by hand, for
// crafting well-formed and malformed documents one byte at a time.
//   document := size:int32le element* 0x00
//   element  := type:uint8 name:cstring value
#ifndef BBKCONV_TESTS_BSON_BYTES_H_
#define BBKCONV_TESTS_BSON_BYTES_H_

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace bbkconv_test {

using Bytes = std::vector<uint8_t>;

inline void PutFixed32(Bytes* out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}
inline void PutFixed64(Bytes* out, uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}
inline void PutText(Bytes* out, const std::string& text) {
  for (char c : text) out->push_back(static_cast<uint8_t>(c));
  out->push_back(0);
}

// Overwrites the size word at the start of a document.
inline void SetDeclaredSize(Bytes* doc, int32_t size) {
  const uint32_t word = static_cast<uint32_t>(size);
  for (int i = 0; i < 4; ++i) (*doc)[i] = static_cast<uint8_t>(word >> (8 * i));
}

inline Bytes Elem(uint8_t type, const std::string& name, const Bytes& value) {
  Bytes out{type};
  PutText(&out, name);
  out.insert(out.end(), value.begin(), value.end());
  return out;
}

// A document of the given elements with its correct size word.
inline Bytes Doc(std::initializer_list<Bytes> elements) {
  Bytes out(4, 0);
  for (const Bytes& element : elements) out.insert(out.end(), element.begin(), element.end());
  out.push_back(0);
  SetDeclaredSize(&out, static_cast<int32_t>(out.size()));
  return out;
}

inline Bytes DoubleElem(const std::string& name, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  Bytes v;
  PutFixed64(&v, bits);
  return Elem(0x01, name, v);
}
inline Bytes StringElem(const std::string& name, const std::string& text) {
  Bytes v;
  PutFixed32(&v, static_cast<uint32_t>(text.size() + 1));
  PutText(&v, text);
  return Elem(0x02, name, v);
}
inline Bytes DocElem(const std::string& name, const Bytes& doc) { return Elem(0x03, name, doc); }
inline Bytes ArrayElem(const std::string& name, const Bytes& doc) { return Elem(0x04, name, doc); }
inline Bytes BoolElem(const std::string& name, bool value) {
  return Elem(0x08, name, Bytes{static_cast<uint8_t>(value ? 1 : 0)});
}
inline Bytes DateElem(const std::string& name, int64_t millis) {
  Bytes v;
  PutFixed64(&v, static_cast<uint64_t>(millis));
  return Elem(0x09, name, v);
}
inline Bytes NullElem(const std::string& name) { return Elem(0x0A, name, Bytes{}); }
inline Bytes Int32Elem(const std::string& name, int32_t value) {
  Bytes v;
  PutFixed32(&v, static_cast<uint32_t>(value));
  return Elem(0x10, name, v);
}
inline Bytes Int64Elem(const std::string& name, int64_t value) {
  Bytes v;
  PutFixed64(&v, static_cast<uint64_t>(value));
  return Elem(0x12, name, v);
}

// A document depth levels deep: each level but the deepest holds one element
// "0" of container_type (0x03 or 0x04) whose value is the next level, and the
// deepest is empty. Level k (1 the outermost) starts at offset 7 * (k - 1)
// and declares 5 + 8 * (depth - k) bytes. Written front to back in one pass,
// so that a document a hundred thousand levels deep costs no more than its
// bytes.
inline Bytes NestedDoc(int depth, uint8_t container_type = 0x03) {
  Bytes out;
  out.reserve(static_cast<size_t>(depth) * 8);
  for (int level = 1; level <= depth; ++level) {
    PutFixed32(&out, static_cast<uint32_t>(5 + 8 * (depth - level)));
    if (level < depth) {
      out.push_back(container_type);
      PutText(&out, "0");
    }
  }
  out.insert(out.end(), static_cast<size_t>(depth), 0);
  return out;
}

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_BSON_BYTES_H_
