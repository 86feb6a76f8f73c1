// CMyCBson: the library's document accessor behind the CBson interface.
// It reads documents through libbson's validated iterators and never copies
// the bytes it reads: a loaded buffer is used in place, and the accessors it
// makes (GetObject, enumeration items) point into the same bytes.
#ifndef BBKCONV_DOCUMENT_MY_CBSON_H_
#define BBKCONV_DOCUMENT_MY_CBSON_H_

#include <bson/bson.h>

#include <memory>

#include "bbkconv/cbson.h"
#include "document/bson_view.h"
#include "document/field_lookup.h"
#include "document/owned_bson.h"

namespace bbkconv {

class CMyCBson final : public CBson {
 public:
  // Array mode, over the empty array document.
  CMyCBson();
  // Document mode over doc. owner, when set, keeps doc's bytes alive; without
  // it the bytes must outlive the accessor.
  CMyCBson(const DocumentBytes& doc, std::shared_ptr<const OwnedBson> owner);
  // Element mode over the element at element, whose type byte is at start.
  // The element's document must outlive the accessor.
  CMyCBson(const bson_iter_t& element, const uint8_t* start);
  ~CMyCBson() override = default;
  CMyCBson(const CMyCBson&) = delete;
  CMyCBson& operator=(const CMyCBson&) = delete;

  CBson* Assign(const CBson* other) override;
  std::string GetString(const char* name) const override;
  int32_t GetInt(const char* name) const override;
  int32_t GetLong(const char* name) const override;
  float GetFloat(const char* name) const override;
  double GetDouble(const char* name) const override;
  CBson* GetObject(const char* name) const override;
  CBson* GetArray(const char* name) const override;
  int32_t GetArrayItem(int32_t unused) const override;
  CBson* Reserved1(int32_t, int32_t) override;
  CBson* Reserved2(int32_t, int32_t) override;
  CBson* Reserved3(int32_t, int32_t) override;
  CBson* Reserved4(int32_t, int32_t) override;
  CBson* Reserved5(int32_t, int32_t, int32_t) override;
  CBson* Reserved6(int32_t, int32_t) override;
  CBson* Reserved7(int32_t, int32_t, int32_t) override;
  int32_t GetArraySize() const override;
  int32_t GetVersion() const override;
  int32_t GetCount(const char* name) const override;
  bool LoadJson(const char* json, int32_t unused) override;
  bool GetRawData(const uint8_t** data, int32_t* size) const override;
  bool LoadBuffer(const uint8_t* bson, int32_t unused) override;
  bool HasField(const char* name) const override;
  bool HasDottedField(const char* name) const override;
  bool ForEach(const char* name, ForEachCallback callback, uintptr_t user,
               const uint8_t* stop) const override;
  bool ForEachEx(const char* name, ForEachExCallback callback, uintptr_t first,
                 uintptr_t second) const override;
  bool ToString(std::string* out) const override;

  // The document or array whose elements an enumeration of name visits;
  // false when there is none (see ForEach). For readers that step through
  // the elements themselves (reading/element_stepper.h).
  bool FindEnumerationSource(const char* name, DocumentBytes* source) const;

  // Whether an enumeration pauses after every 1,001st element (the legacy
  // pace; on by default). Accessors made from this one (its items and
  // objects) take the setting with them.
  void set_paced(bool paced) { paced_ = paced; }
  bool paced() const { return paced_; }

  // The document of document mode, null in the other modes. The bytes stay
  // valid as long as the accessor does.
  const DocumentBytes* Document() const { return mode_ == Mode::kDocument ? &document_ : nullptr; }

 private:
  enum class Mode { kArray, kDocument, kElement };

  // The element a getter reads: the dotted lookup in document mode with a
  // name, the wrapped element in element mode with a null name.
  bool FindValue(const char* name, bson_iter_t* value) const;
  // Visits the elements of the enumeration source, each through a temporary
  // accessor on the stack, while the stop flag allows.
  template <typename Visit>
  bool Enumerate(const char* name, const uint8_t* stop, Visit&& visit) const;

  Mode mode_ = Mode::kArray;
  bool paced_ = true;
  DocumentBytes document_;
  std::shared_ptr<const OwnedBson> owner_;
  bson_iter_t element_{};
  const uint8_t* element_start_ = nullptr;
  // Indexes of the documents looked up, kept while the bytes stay the same.
  mutable FieldLookup lookup_;
};

// For the library's decoders, which read a document's elements in one pass
// rather than by name: the document item holds when it is the library's own
// accessor in document mode, null otherwise.
inline const DocumentBytes* OwnDocument(const CBson& item) {
  const auto* own = dynamic_cast<const CMyCBson*>(&item);
  return own != nullptr ? own->Document() : nullptr;
}

// Whether accessor's enumerations pause: its own setting for the library's
// accessor, the legacy pace for a host's.
inline bool PacesEnumerations(const CBson& accessor) {
  const auto* own = dynamic_cast<const CMyCBson*>(&accessor);
  return own == nullptr || own->paced();
}

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_MY_CBSON_H_
