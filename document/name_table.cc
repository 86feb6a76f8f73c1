/*
 * Builds an open-addressing hash table over a list of names and finds a key's number in it. The
 * constructor puts each number plus one in the first free slot from the name's hash on, and Find
 * walks the same way until a match or an empty slot. At most 64 of the 128 slots fill, so both
 * walks end.
 */
#include "document/name_table.h"

#include <cstring>

#include "document/name_hash.h"

namespace bbkconv {

NameTable::NameTable(const char* const* names, size_t count)
    : count_(count < kMaxNames ? count : kMaxNames), names_(names) {
  static_assert((kSlots & (kSlots - 1)) == 0, "the hash is masked to the table");
  for (size_t i = 0; i < count_; ++i) {
    lengths_[i] = static_cast<uint32_t>(std::strlen(names_[i]));
    // Bytes in name order, whatever the machine's byte order.
    uint8_t bytes[kPrefixBytes] = {};
    uint8_t mask[kPrefixBytes] = {};
    // "un1" takes 4 bytes, its NUL included, so "un10" fails the masked compare; names of 7 or
    // more letters take 8.
    const size_t prefix = lengths_[i] < kPrefixBytes ? lengths_[i] + 1 : kPrefixBytes;
    std::memcpy(bytes, names_[i], prefix);  // the NUL too when it falls within
    std::memset(mask, 0xFF, prefix);
    std::memcpy(&prefixes_[i].word, bytes, kPrefixBytes);
    std::memcpy(&prefixes_[i].mask, mask, kPrefixBytes);
    size_t slot = NameHash(names_[i], lengths_[i]) & (kSlots - 1);
    while (slots_[slot] != 0) slot = (slot + 1) & (kSlots - 1);
    slots_[slot] = static_cast<uint8_t>(i + 1);
  }
}

int NameTable::Find(const char* key, size_t length) const {
  for (size_t slot = NameHash(key, length) & (kSlots - 1); slots_[slot] != 0;
       slot = (slot + 1) & (kSlots - 1)) {
    const size_t number = slots_[slot] - 1u;
    if (SameName(names_[number], lengths_[number], key, length)) return static_cast<int>(number);
  }
  return kNone;
}

}  // namespace bbkconv
