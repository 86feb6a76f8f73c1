// The first element of each known name in one document, found in a single
// pass over its elements. A decoder that reads many fields of a document
// asks the slots instead of looking each name up: the answers are those of
// an exact-name lookup (the first element of a name in stored order, among
// the elements libbson's iterator yields before the first one it refuses).
#ifndef BBKCONV_DOCUMENT_ELEMENT_SLOTS_H_
#define BBKCONV_DOCUMENT_ELEMENT_SLOTS_H_

#include <bson/bson.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "document/bson_view.h"
#include "document/name_table.h"

namespace bbkconv {

// N is the number of names of the table the slots are filled from.
template <size_t N>
class ElementSlots {
 public:
  static_assert(N <= NameTable::kMaxNames && N <= 64, "one presence bit per name");

  ElementSlots() = default;
  ElementSlots(const ElementSlots&) = delete;
  ElementSlots& operator=(const ElementSlots&) = delete;

  // REQUIRES: names.size() == N and no name holds a '.'; doc.data holds
  // doc.size bytes, and they stay unchanged while the slots are read.
  void Fill(const DocumentBytes& doc, const NameTable& names) {
    present_ = 0;
    dotted_names_ = false;
    bson_iter_t iter;
    if (!BeginElements(doc, &iter)) return;
    const char* const end = reinterpret_cast<const char*>(doc.data) + doc.size;
    size_t expected = 0;  // the name after the last one found
    while (bson_iter_next(&iter)) {
      // bson_iter_next checked that the name ends in a NUL within doc.
      const char* key = bson_iter_key_unsafe(&iter);
      const int number = names.FindKey(key, static_cast<size_t>(end - key), expected);
      if (number == NameTable::kNone) {
        if (std::strchr(key, '.') != nullptr) dotted_names_ = true;
        continue;
      }
      expected = static_cast<size_t>(number) + 1;
      const uint64_t bit = uint64_t{1} << number;
      if ((present_ & bit) != 0) continue;  // a later element of a name is never the answer
      present_ |= bit;
      ReadElementValue(iter, new (&slots_.values[number]) ElementValue);
    }
  }

  // The value of the first element named names[number]; null when none.
  const ElementValue* Find(size_t number) const {
    return (present_ >> number & 1u) != 0 ? &slots_.values[number] : nullptr;
  }
  // True when an element whose name holds a '.' was passed: a dotted path
  // might then name an element of this document itself.
  bool saw_dotted_name() const { return dotted_names_; }

 private:
  // Left unconstructed until Fill reads a value into them: a decoder makes
  // slots for every document it reads and most stay empty.
  union Slots {
    Slots() {}
    ElementValue values[N];
  };
  static_assert(std::is_trivially_destructible<ElementValue>::value, "slots are never destroyed");

  uint64_t present_ = 0;
  bool dotted_names_ = false;
  Slots slots_;
};

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_ELEMENT_SLOTS_H_
