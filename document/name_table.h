// A fixed list of element names that a decoder knows, answered by hash: the
// number of the name an element bears, or none. List the names in the order
// in which documents usually hold them.
#ifndef BBKCONV_DOCUMENT_NAME_TABLE_H_
#define BBKCONV_DOCUMENT_NAME_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "document/name_hash.h"

namespace bbkconv {

class NameTable {
 public:
  static constexpr size_t kMaxNames = 64;
  static constexpr int kNone = -1;

  // REQUIRES: count <= kMaxNames; the names are distinct and outlive the table.
  NameTable(const char* const* names, size_t count);
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;

  size_t size() const { return count_; }
  // The number of the name that the length bytes at key spell; kNone when
  // they spell none of them.
  int Find(const char* key, size_t length) const;
  // The number of the name that key, a NUL-terminated name followed by at
  // least available readable bytes (its NUL included), spells. The names
  // numbered expected and expected + 1 are tried before the hash: a document
  // usually holds the names in the table's order, with some left out.
  int FindKey(const char* key, size_t available, size_t expected) const {
    for (size_t number = expected; number < expected + 2 && number < count_; ++number) {
      if (KeyMatches(key, available, number)) return static_cast<int>(number);
    }
    return Find(key, std::strlen(key));
  }

 private:
  static constexpr size_t kSlots = 2 * kMaxNames;  // a power of two: a sparse table

  // A name's first bytes with its NUL (at most eight) as one word, so that
  // most comparisons are one load and one compare.
  struct Prefix {
    uint64_t word = 0;
    uint64_t mask = 0;
  };
  static constexpr size_t kPrefixBytes = sizeof(uint64_t);

  bool KeyMatches(const char* key, size_t available, size_t number) const {
    const uint32_t length = lengths_[number];
    if (available < kPrefixBytes) return KeyIs(key, names_[number], length);
    uint64_t word;
    std::memcpy(&word, key, kPrefixBytes);
    if ((word & prefixes_[number].mask) != prefixes_[number].word) return false;
    return length < kPrefixBytes ||
           KeyIs(key + kPrefixBytes, names_[number] + kPrefixBytes, length - kPrefixBytes);
  }

  size_t count_;
  uint8_t slots_[kSlots] = {};  // name number + 1; 0 is an empty slot
  const char* const* names_;
  uint32_t lengths_[kMaxNames] = {};
  Prefix prefixes_[kMaxNames];
};

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_NAME_TABLE_H_
