// The fields of one record document whose names hold no '.', for the
// decoders that read most of them. With the library's own accessor in
// document mode, the document's elements are passed once and each field is
// then a slot; with any other accessor each answer comes from the getter by
// name. Either way the answers are the getters': for a name without a '.',
// the dotted lookup is the exact-name lookup the slots make.
#ifndef BBKCONV_READING_RECORD_FIELDS_H_
#define BBKCONV_READING_RECORD_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbkconv/cbson.h"
#include "document/bson_view.h"
#include "document/element_slots.h"
#include "document/my_cbson.h"
#include "document/name_table.h"

namespace bbkconv {

// The names of one record family, numbered by the family's field enum, in
// the order the library's writer stores them.
template <size_t N>
struct RecordNames {
  explicit RecordNames(const char* const (&list)[N]) : names(list), table(list, N) {}
  const char* const* names;
  NameTable table;
};

// The names of the family whose list is List, made once.
template <size_t N, const char* const (&List)[N]>
const RecordNames<N>& NamesOf() {
  static const RecordNames<N> names(List);
  return names;
}

template <size_t N>
class RecordFields {
 public:
  // REQUIRES: names outlives the fields.
  RecordFields(CBson& item, const RecordNames<N>& names) : item_(item), names_(names) {
    const DocumentBytes* doc = OwnDocument(item);
    if (doc == nullptr) return;
    slots_.Fill(*doc, names.table);
    filled_ = true;
  }
  RecordFields(const RecordFields&) = delete;
  RecordFields& operator=(const RecordFields&) = delete;

  // GetInt(name).
  int32_t Int(size_t field) const {
    if (!filled_) return item_.GetInt(names_.names[field]);
    const ElementValue* found = slots_.Find(field);
    return found != nullptr ? NumberAsInt32(*found) : 0;
  }
  // GetLong(name), which the library's accessor answers as GetInt.
  int32_t Long(size_t field) const {
    return filled_ ? Int(field) : item_.GetLong(names_.names[field]);
  }
  // GetDouble(name).
  double Double(size_t field) const {
    if (!filled_) return item_.GetDouble(names_.names[field]);
    const ElementValue* found = slots_.Find(field);
    return found != nullptr ? NumberAsDouble(*found) : 0.0;
  }
  // GetString(name) as a view that lives until the next call; its bytes are
  // followed by a NUL, so data() is the text as a C string.
  std::string_view String(size_t field) {
    if (!filled_) {
      storage_ = item_.GetString(names_.names[field]);
      return storage_;
    }
    const ElementValue* found = slots_.Find(field);
    return found != nullptr ? StringValue(*found) : std::string_view();
  }

 private:
  CBson& item_;
  const RecordNames<N>& names_;
  bool filled_ = false;
  ElementSlots<N> slots_;
  std::string storage_;
};

}  // namespace bbkconv

#endif  // BBKCONV_READING_RECORD_FIELDS_H_
