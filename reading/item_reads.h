// The reads of one record document for the decoders that test a field and
// then read it. With the library's own accessor in document mode, presence
// and value come from one lookup; with any other accessor, from HasField or
// HasDottedField and then the getter, which give the same answers.
#ifndef BBKCONV_READING_ITEM_READS_H_
#define BBKCONV_READING_ITEM_READS_H_

#include <bson/bson.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "bbkconv/cbson.h"
#include "reading/bson_view.h"
#include "reading/my_cbson.h"

namespace bbkconv {

class ItemReads {
 public:
  explicit ItemReads(CBson& item) : item_(item) {
    const auto* own = dynamic_cast<const CMyCBson*>(&item);
    own_ = own != nullptr && own->IsDocumentMode() ? own : nullptr;
  }
  ItemReads(const ItemReads&) = delete;
  ItemReads& operator=(const ItemReads&) = delete;

  CBson& item() { return item_; }

  // The names of Has, Int and Double hold no '.', so that the getters'
  // dotted lookup finds the element HasField finds.
  // HasField(name).
  bool Has(const char* name) {
    bson_iter_t found;
    return own_ != nullptr ? own_->FindTopLevel(name, &found) : item_.HasField(name);
  }
  // HasField(name); when true, *value is GetInt(name).
  bool Int(const char* name, int32_t* value) {
    if (own_ == nullptr) return item_.HasField(name) && (*value = item_.GetInt(name), true);
    bson_iter_t found;
    if (!own_->FindTopLevel(name, &found)) return false;
    *value = NumberAsInt32(found);
    return true;
  }
  // HasField(name); when true, *value is GetDouble(name).
  bool Double(const char* name, double* value) {
    if (own_ == nullptr) return item_.HasField(name) && (*value = item_.GetDouble(name), true);
    bson_iter_t found;
    if (!own_->FindTopLevel(name, &found)) return false;
    *value = NumberAsDouble(found);
    return true;
  }
  // GetString(path) as a view that lives until the next call; its bytes
  // are followed by a NUL, so data() is the text as a C string.
  std::string_view StringAt(const char* path) {
    if (own_ == nullptr) {
      storage_ = item_.GetString(path);
      return storage_;
    }
    // A string element's bytes end in a NUL: bson_iter_next checked it.
    bson_iter_t found;
    return own_->FindPath(path, &found) ? StringValue(found) : std::string_view();
  }
  // GetInt(path).
  int32_t IntAt(const char* path) {
    if (own_ == nullptr) return item_.GetInt(path);
    bson_iter_t found;
    return own_->FindPath(path, &found) ? NumberAsInt32(found) : 0;
  }
  // HasDottedField(path); when true, *text is GetString(path).
  bool Text(const char* path, std::string* text) {
    if (own_ == nullptr) return item_.HasDottedField(path) && (*text = item_.GetString(path), true);
    bson_iter_t found;
    if (!own_->FindPath(path, &found)) return false;
    text->assign(StringValue(found));
    return true;
  }

 private:
  CBson& item_;
  const CMyCBson* own_;
  std::string storage_;
};

}  // namespace bbkconv

#endif  // BBKCONV_READING_ITEM_READS_H_
