// Fast answers to the accessor's lookups by name. A document's top-level
// elements are indexed in one pass the first time a name is looked up in
// it, and every later lookup in the same document is a hash probe instead
// of a scan. The answers are those of FindField and FindDotted
// (reading/bson_view.h): the elements libbson's iterator yields, the first
// of equal names in stored order, exact names (the empty name included),
// and dotted paths split at the first '.'.
#ifndef BBKCONV_DOCUMENT_FIELD_LOOKUP_H_
#define BBKCONV_DOCUMENT_FIELD_LOOKUP_H_

#include <bson/bson.h>

#include <cstddef>
#include <cstdint>

#include "document/bson_view.h"

namespace bbkconv {

// The index of one document's top-level elements. Not copyable: it is
// large, and an accessor keeps its own.
class FieldIndex {
 public:
  // Documents with more elements than this are answered by scanning.
  static constexpr size_t kCapacity = 48;

  FieldIndex() = default;
  FieldIndex(const FieldIndex&) = delete;
  FieldIndex& operator=(const FieldIndex&) = delete;

  // Indexes the elements of doc in stored order, up to the first one
  // libbson refuses. REQUIRES: doc.data holds doc.size bytes, and they stay
  // unchanged while the index is used.
  void Build(const DocumentBytes& doc);
  void Clear() { built_ = false; }
  bool built() const { return built_; }
  bool Holds(const DocumentBytes& doc) const {
    return built_ && doc_.data == doc.data && doc_.size == doc.size;
  }
  // The first element whose name is the length bytes at name. REQUIRES: built().
  bool Find(const char* name, size_t length, bson_iter_t* found) const;
  // False when no element name holds a '.', so that no dotted name can be
  // an element's name. REQUIRES: built().
  bool MayHoldDottedNames() const { return scans_ || dotted_names_; }

 private:
  static constexpr size_t kSlots = 128;  // a power of two, well above kCapacity
  static_assert(kSlots >= 2 * kCapacity && (kSlots & (kSlots - 1)) == 0, "sparse hash table");

  static size_t Hash(const char* name, size_t length);
  bool Scan(const char* name, size_t length, bson_iter_t* found) const;

  DocumentBytes doc_;
  bool built_ = false;
  bool scans_ = false;         // more than kCapacity elements
  bool dotted_names_ = false;  // some indexed name holds a '.'
  size_t count_ = 0;
  uint8_t slots_[kSlots];  // entry number + 1; 0 is an empty slot
  const char* keys_[kCapacity];
  uint32_t key_lengths_[kCapacity];
  // libbson over-aligns its iterator type, so arrays hold it in a struct.
  struct Positioned {
    bson_iter_t iter;  // on the element
  };
  Positioned entries_[kCapacity];
};

// The lookups of one accessor: the first document it is asked about (its
// own) keeps its index, and the latest other one (the embedded document of a
// dotted path) has the second.
class FieldLookup {
 public:
  FieldLookup() = default;
  FieldLookup(const FieldLookup&) = delete;
  FieldLookup& operator=(const FieldLookup&) = delete;

  // Forgets both indexes; needed whenever the accessor's bytes change.
  void Reset() {
    own_.Clear();
    other_.Clear();
    head_.valid = false;
  }
  // As FindField and FindDotted of reading/bson_view.h. REQUIRES: name is
  // not null; doc's bytes stay unchanged until Reset.
  bool FindField(const DocumentBytes& doc, const char* name, bson_iter_t* found);
  bool FindDotted(const DocumentBytes& doc, const char* name, bson_iter_t* found);

 private:
  const FieldIndex& IndexOf(const DocumentBytes& doc);
  // The container that the head (the part of a dotted path before a '.')
  // names in doc; false when it names none or an empty one.
  bool FindHead(const DocumentBytes& doc, const FieldIndex& index, const char* head, size_t length,
                DocumentBytes* container);

  FieldIndex own_;
  FieldIndex other_;
  // The last head resolved, since consecutive paths share it ("alarm.acc",
  // "alarm.user1", ...): its document, its name and its container.
  static constexpr size_t kMaxRememberedHead = 16;
  struct ResolvedHead {
    bool valid = false;
    DocumentBytes doc;
    size_t length = 0;
    char name[kMaxRememberedHead];  // a copy: the caller's path is not kept
    DocumentBytes container;
  };
  ResolvedHead head_;
};

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_FIELD_LOOKUP_H_
