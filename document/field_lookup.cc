/*
 * Answers lookups by name from a small hash table, filled in one pass over a document and reused
 * while the same bytes are asked about. FieldLookup picks or builds the index for a document, and
 * a dotted path repeats that step for each container it enters. The stored keys and iterators
 * point into the document's own bytes, so an index holds good only as long as they do.
 */
#include "document/field_lookup.h"

#include <cstring>

#include "document/name_hash.h"

namespace bbkconv {

size_t FieldIndex::Hash(const char* name, size_t length) {
  return NameHash(name, length) & (kSlots - 1);
}

void FieldIndex::Build(const DocumentBytes& doc) {
  doc_ = doc;
  // Set before iteration starts, so a document that cannot be iterated counts as indexed and
  // lookups in it find nothing.
  built_ = true;
  scans_ = false;
  dotted_names_ = false;
  count_ = 0;
  std::memset(slots_, 0, sizeof(slots_));
  bson_iter_t iter;
  if (!BeginElements(doc, &iter)) return;
  while (bson_iter_next(&iter)) {
    // count_ covers distinct names. With 48 held, one more element, even a repeated name, switches
    // the document to scanning.
    if (count_ == kCapacity) {
      scans_ = true;
      return;
    }
    const char* key = bson_iter_key(&iter);
    const uint32_t length = bson_iter_key_len(&iter);
    // A later element of a name already held is never the answer.
    size_t slot = Hash(key, length);
    bool repeated = false;
    // At most 48 of the 128 slots are taken, so the probe always ends at a match or an empty slot.
    while (slots_[slot] != 0) {
      const size_t held = slots_[slot] - 1u;
      if (SameName(keys_[held], key_lengths_[held], key, length)) {
        repeated = true;
        break;
      }
      slot = (slot + 1) & (kSlots - 1);
    }
    if (repeated) continue;
    if (std::memchr(key, '.', length) != nullptr) dotted_names_ = true;
    keys_[count_] = key;
    key_lengths_[count_] = length;
    entries_[count_].iter = iter;
    slots_[slot] = static_cast<uint8_t>(count_ + 1);
    ++count_;
  }
}

bool FieldIndex::Scan(const char* name, size_t length, bson_iter_t* found) const {
  bson_iter_t iter;
  if (!BeginElements(doc_, &iter)) return false;
  while (bson_iter_next(&iter)) {
    if (SameName(bson_iter_key(&iter), bson_iter_key_len(&iter), name, length)) {
      *found = iter;
      return true;
    }
  }
  return false;
}

bool FieldIndex::Find(const char* name, size_t length, bson_iter_t* found) const {
  if (scans_) return Scan(name, length, found);
  // Follows the probe order of Build. Single entries are never removed, so an empty slot proves
  // the name absent.
  for (size_t slot = Hash(name, length); slots_[slot] != 0; slot = (slot + 1) & (kSlots - 1)) {
    const size_t held = slots_[slot] - 1u;
    if (SameName(keys_[held], key_lengths_[held], name, length)) {
      *found = entries_[held].iter;
      return true;
    }
  }
  return false;
}

const FieldIndex& FieldLookup::IndexOf(const DocumentBytes& doc) {
  if (own_.Holds(doc)) return own_;
  if (!own_.built()) {
    own_.Build(doc);
    return own_;
  }
  // Rebuilding changes what an earlier reference to other_ describes, so FindDotted asks for the
  // index again at each step.
  if (!other_.Holds(doc)) other_.Build(doc);
  return other_;
}

bool FieldLookup::FindField(const DocumentBytes& doc, const char* name, bson_iter_t* found) {
  return IndexOf(doc).Find(name, std::strlen(name), found);
}

bool FieldLookup::FindHead(const DocumentBytes& doc, const FieldIndex& index, const char* head,
                           size_t length, DocumentBytes* container) {
  if (head_.valid && head_.doc.data == doc.data && head_.doc.size == doc.size &&
      head_.length == length && std::memcmp(head_.name, head, length) == 0) {
    *container = head_.container;
    return true;
  }
  bson_iter_t found;
  if (!index.Find(head, length, &found) || !HoldsContainer(found)) return false;
  *container = ContainerBytes(found);
  // An empty container ends the path here and is never remembered.
  if (!HasRoomForElements(container->size)) return false;
  if (length <= kMaxRememberedHead) {
    head_.valid = true;
    head_.doc = doc;
    head_.length = length;
    std::memcpy(head_.name, head, length);
    head_.container = *container;
  }
  return true;
}

bool FieldLookup::FindDotted(const DocumentBytes& doc, const char* name, bson_iter_t* found) {
  DocumentBytes current = doc;
  const char* rest = name;
  size_t length = std::strlen(rest);
  for (;;) {
    const FieldIndex& index = IndexOf(current);
    const char* dot = static_cast<const char*>(std::memchr(rest, '.', length));
    // A name with a '.' can only be the name of an element whose name has one.
    if ((dot == nullptr || index.MayHoldDottedNames()) && index.Find(rest, length, found)) {
      return true;
    }
    if (dot == nullptr) return false;
    const size_t head_length = static_cast<size_t>(dot - rest);
    DocumentBytes container;
    if (!FindHead(current, index, rest, head_length, &container)) return false;
    current = container;
    rest = dot + 1;
    // For "alarm.acc" the length goes from 9 to 9 - (5 + 1) = 3, leaving "acc".
    length -= head_length + 1;
  }
}

}  // namespace bbkconv
