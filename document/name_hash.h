// The hash and the comparisons of element names shared by the lookup tables
// of the reading side (reading/field_lookup.h, reading/name_table.h).
#ifndef BBKCONV_DOCUMENT_NAME_HASH_H_
#define BBKCONV_DOCUMENT_NAME_HASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bbkconv {

// Names differ mostly in their length and their last bytes ("un1".."un9",
// "can_signalleft"/"can_signalright"). Each of three bytes and the length is
// multiplied by its own odd constant and the product folded, so that names
// one digit apart land far apart rather than in one run of slots. Mask the
// result to the table's size.
inline uint32_t NameHash(const char* name, size_t length) {
  if (length == 0) return 0;
  const auto byte = [name](size_t i) {
    return static_cast<uint32_t>(static_cast<uint8_t>(name[i]));
  };
  uint32_t h = static_cast<uint32_t>(length) * 0x9E3779B1u;
  h ^= byte(0) * 0x85EBCA77u;
  h ^= byte(length / 2) * 0xC2B2AE3Du;
  h ^= byte(length - 1) * 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 13;
  return h;
}

// The length and the first byte settle most comparisons without a call.
inline bool SameName(const char* a, size_t a_length, const char* b, size_t b_length) {
  return a_length == b_length &&
         (a_length == 0 || (a[0] == b[0] && std::memcmp(a, b, a_length) == 0));
}

// Whether the NUL-terminated key spells name, whose length is given. The
// comparison stops at the first difference, which comes at the latest at
// key's NUL, so no byte after it is read.
inline bool KeyIs(const char* key, const char* name, size_t name_length) {
  for (size_t i = 0; i < name_length; ++i) {
    if (key[i] != name[i]) return false;
  }
  return key[name_length] == '\0';
}

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_NAME_HASH_H_
