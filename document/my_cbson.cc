/*
 * Reads one BSON document, one element or the fixed empty array, as mode_ says. Lookups by name
 * search document_, or the element's container, through lookup_, whose indexes belong to
 * particular bytes, so a method that replaces document_ also resets lookup_. LoadJson and
 * LoadBuffer both switch to document mode: the first shares ownership of the parsed bytes through
 * owner_, the second uses the caller's bytes. The enumerations pick a source, step through it and
 * hand the elements to a callback as accessors.
 */
#include "document/my_cbson.h"

#include <new>
#include <string>
#include <utility>

#include "document/bson_display.h"
#include "document/bson_nesting.h"
#include "document/element_stepper.h"
#include "document/enumeration_pacer.h"
#include "document/json_document.h"
#include "platform/debug_output.h"
#include "platform/pause.h"

namespace bbkconv {
namespace {

constexpr int32_t kAccessorVersion = 6;
constexpr char kNotAnArrayValue[] = "Not an Array value!";

// The array document of array mode: always the empty document.
constexpr uint8_t kEmptyArrayDocument[kEmptyDocumentSize] = {5, 0, 0, 0, 0};
static_assert(sizeof(kEmptyArrayDocument) == 5, "an empty document is five bytes");
// Static bytes, so an accessor over them needs no owner.
constexpr DocumentBytes kArrayDocument{kEmptyArrayDocument, kEmptyDocumentSize};

// The host may set the flag from another thread while the enumeration runs,
// so it is read from memory before every element.
bool StopRequested(const uint8_t* stop) {
  return stop != nullptr && *static_cast<const volatile uint8_t*>(stop) != 0;
}

// libbson writes display text by recursion, one call per level, so a
// document nested deeper than the limit gets none rather than costing the
// stack.
bool IsDisplayable(const DocumentBytes& doc) { return IsNestingWithinLimit(doc, nullptr); }
static_assert(kMaxNestingDepth == 100, "bbkconv/cbson.h names the nesting limit");

}  // namespace

CMyCBson::CMyCBson() : document_(kArrayDocument) {}

CMyCBson::CMyCBson(const DocumentBytes& doc, std::shared_ptr<const OwnedBson> owner)
    : mode_(Mode::kDocument), document_(doc), owner_(std::move(owner)) {}

CMyCBson::CMyCBson(const bson_iter_t& element, const uint8_t* start)
    : mode_(Mode::kElement), document_(kArrayDocument), element_(element), element_start_(start) {}

// A null source, one of another class or the accessor itself changes nothing. Otherwise only the
// view and the shared owner are taken, not the bytes, so bytes without an owner must outlive both
// accessors.
CBson* CMyCBson::Assign(const CBson* other) {
  const auto* source = dynamic_cast<const CMyCBson*>(other);
  if (source == nullptr || source == this) return this;
  mode_ = source->mode_;
  document_ = source->document_;
  owner_ = source->owner_;
  element_ = source->element_;
  element_start_ = source->element_start_;
  paced_ = source->paced_;
  lookup_.Reset();
  return this;
}

// Array mode matches neither branch, so the getters give their empty or zero result there, as they
// do for a name in element mode or a null name in document mode.
bool CMyCBson::FindValue(const char* name, bson_iter_t* value) const {
  if (mode_ == Mode::kDocument && name != nullptr) {
    return lookup_.FindDotted(document_, name, value);
  }
  if (mode_ == Mode::kElement && name == nullptr) {
    *value = element_;
    return true;
  }
  return false;
}

// The text is copied into the result. An exception also ends as the empty string, so a caller
// cannot tell it from a missing field.
std::string CMyCBson::GetString(const char* name) const {
  try {
    bson_iter_t value;
    if (!FindValue(name, &value)) return std::string();
    return std::string(StringValue(value));
  } catch (...) {
    return std::string();
  }
}

int32_t CMyCBson::GetInt(const char* name) const {
  bson_iter_t value;
  return FindValue(name, &value) ? NumberAsInt32(value) : 0;
}

int32_t CMyCBson::GetLong(const char* name) const { return GetInt(name); }

// Narrowing rounds to float's 24 bits: 16777217 comes back as 16777216.
float CMyCBson::GetFloat(const char* name) const { return static_cast<float>(GetDouble(name)); }

double CMyCBson::GetDouble(const char* name) const {
  bson_iter_t value;
  return FindValue(name, &value) ? NumberAsDouble(value) : 0.0;
}

CBson* CMyCBson::GetObject(const char* name) const {
  bson_iter_t found;
  if (mode_ != Mode::kDocument || name == nullptr || !lookup_.FindDotted(document_, name, &found) ||
      !HoldsContainer(found)) {
    return nullptr;
  }
  // The new accessor shares owner_, so owned bytes stay alive even if this accessor goes first or
  // loads another document. Nothing here keeps the pointer: the caller has to release it.
  CMyCBson* object = new (std::nothrow) CMyCBson(ContainerBytes(found), owner_);
  if (object != nullptr) object->set_paced(paced_);
  return object;
}

CBson* CMyCBson::GetArray(const char*) const { return nullptr; }

int32_t CMyCBson::GetArrayItem(int32_t) const {
  // The exception is a const char*, not a std::exception, so a handler has to catch that type.
  if (mode_ == Mode::kDocument) throw kNotAnArrayValue;
  return 0;
}

CBson* CMyCBson::Reserved1(int32_t, int32_t) { return this; }
CBson* CMyCBson::Reserved2(int32_t, int32_t) { return this; }
CBson* CMyCBson::Reserved3(int32_t, int32_t) { return this; }
CBson* CMyCBson::Reserved4(int32_t, int32_t) { return this; }
CBson* CMyCBson::Reserved5(int32_t, int32_t, int32_t) { return this; }
CBson* CMyCBson::Reserved6(int32_t, int32_t) { return this; }
CBson* CMyCBson::Reserved7(int32_t, int32_t, int32_t) { return this; }

int32_t CMyCBson::GetArraySize() const {
  return mode_ == Mode::kArray ? CountElements(kArrayDocument) : 0;
}

int32_t CMyCBson::GetVersion() const { return kAccessorVersion; }

// A null name counts the top-level elements, a name those of the container it leads to. A missing
// field and a plain value both count 0.
int32_t CMyCBson::GetCount(const char* name) const {
  if (mode_ != Mode::kDocument) return 0;
  if (name == nullptr) return CountElements(document_);
  bson_iter_t found;
  if (!lookup_.FindDotted(document_, name, &found) || !HoldsContainer(found)) return 0;
  return CountElements(ContainerBytes(found));
}

// The steps that can fail come before the first member changes, so a failed load leaves the
// accessor on its former document.
bool CMyCBson::LoadJson(const char* json, int32_t) {
  if (json == nullptr) return false;
  try {
    std::shared_ptr<const OwnedBson> parsed = ParseJsonDocument(json);
    if (parsed == nullptr) return false;
    const DocumentBytes bytes = parsed->bytes();
    // Has to precede the display text on the next line, which recurses once per level.
    if (!IsDisplayable(bytes)) return false;
    EmitDebugOutput(DocumentDisplayText(bytes));
    mode_ = Mode::kDocument;
    document_ = bytes;
    // The move hands over the same object, so the view already taken in bytes stays valid.
    owner_ = std::move(parsed);
    lookup_.Reset();
    return true;
  } catch (...) {
    return false;
  }
}

// Gives a pointer into the bytes being read, not a copy. In element mode it starts at the
// element's type byte; in array mode it is the five-byte empty document.
bool CMyCBson::GetRawData(const uint8_t** data, int32_t* size) const {
  if (mode_ == Mode::kElement) {
    *data = element_start_;
    *size = static_cast<int32_t>(ElementSize(element_));
  } else {
    *data = document_.data;
    *size = static_cast<int32_t>(document_.size);
  }
  return true;
}

// The buffer is used in place and gets no owner, so the caller must keep it alive and unchanged
// while this accessor, or one made from it, still reads it.
bool CMyCBson::LoadBuffer(const uint8_t* bson, int32_t) {
  if (bson == nullptr) return false;
  const int32_t declared = DeclaredSize(bson);
  if (!IsValidDeclaredSize(declared)) return false;
  // The declared size is trusted: the caller passes no length of its own.
  mode_ = Mode::kDocument;
  document_ = DocumentBytes{bson, static_cast<uint32_t>(declared)};
  owner_.reset();
  lookup_.Reset();
  return true;
}

// In element mode the name is sought inside the element's own container, although getters such as
// GetInt accept only a null name there.
bool CMyCBson::HasField(const char* name) const {
  if (name == nullptr) return false;
  bson_iter_t found;
  if (mode_ == Mode::kDocument) return lookup_.FindField(document_, name, &found);
  if (mode_ == Mode::kElement && HoldsContainer(element_)) {
    return lookup_.FindField(ContainerBytes(element_), name, &found);
  }
  return false;
}

bool CMyCBson::HasDottedField(const char* name) const {
  if (name == nullptr) return false;
  bson_iter_t found;
  if (mode_ == Mode::kDocument) return lookup_.FindDotted(document_, name, &found);
  if (mode_ == Mode::kElement && HoldsContainer(element_)) {
    return lookup_.FindDotted(ContainerBytes(element_), name, &found);
  }
  return false;
}

// Element mode yields the empty array whatever the name, so enumerating an element succeeds
// without a visit. False means that the name leads to no field or to one that is not a container.
bool CMyCBson::FindEnumerationSource(const char* name, DocumentBytes* source) const {
  if (mode_ == Mode::kElement) {
    *source = kArrayDocument;
    return true;
  }
  if (name == nullptr) {
    *source = document_;
    return true;
  }
  bson_iter_t found;
  if (!lookup_.FindDotted(document_, name, &found) || !HoldsContainer(found)) return false;
  *source = ContainerBytes(found);
  return true;
}

template <typename Visit>
bool CMyCBson::Enumerate(const char* name, const uint8_t* stop, Visit&& visit) const {
  DocumentBytes source;
  if (!FindEnumerationSource(name, &source)) return false;
  ElementStepper stepper;
  stepper.set_paced(paced_);
  if (!stepper.Begin(source)) return false;
  EnumerationPacer pacer;
  // The flag is tested before Next: one already set prevents the first visit, and one set inside a
  // callback prevents the following visit. Stopping this way is not in itself a failure.
  while (!StopRequested(stop) && stepper.Next(visit)) {
    if (paced_ && pacer.CountElement()) PauseOneMillisecond();
  }
  // An element that runs past the source's end, or is malformed, ends the
  // enumeration before it is visited, and the result says so.
  return !stepper.StoppedOnMalformed();
}

bool CMyCBson::ForEach(const char* name, ForEachCallback callback, uintptr_t user,
                       const uint8_t* stop) const {
  // item is valid only during the call, so a callback must copy what it wants to keep.
  return Enumerate(name, stop, [&](CBson* item) { callback(item, user); });
}

bool CMyCBson::ForEachEx(const char* name, ForEachExCallback callback, uintptr_t first,
                         uintptr_t second) const {
  // The two values arrive in reverse: with first = 1 and second = 2 the callback gets (item, 2,
  // 1). No stop flag is passed, so the host cannot end this enumeration through one.
  return Enumerate(name, nullptr, [&](CBson* item) { callback(item, second, first); });
}

// The nesting check comes before the text is built in both modes, and out is assigned only once
// the text exists.
bool CMyCBson::ToString(std::string* out) const {
  try {
    if (mode_ == Mode::kElement) {
      if (HoldsContainer(element_) && !IsDisplayable(ContainerBytes(element_))) return false;
      *out = ElementDisplayText(element_);
    } else {
      if (!IsDisplayable(document_)) return false;
      *out = DocumentDisplayText(document_);
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace bbkconv
