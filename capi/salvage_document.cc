#include "capi/salvage_document.h"

#include <bson/bson.h>

#include <cstring>

#include "document/bson_nesting.h"
#include "document/bson_view.h"
#include "platform/le_coding.h"

namespace bbkconv {
namespace {

constexpr uint8_t kDocumentType = 0x03;
constexpr uint8_t kArrayType = 0x04;
constexpr uint8_t kEndOfElements = 0x00;
constexpr size_t kSizeWordLength = 4;

// True when the container nests within the limit (so that libbson's
// recursive validation is safe on it) and libbson reads every element.
bool IsSoundContainer(const DocumentBytes& doc) {
  if (!IsNestingWithinLimit(doc, nullptr)) return false;
  bson_t view;
  size_t bad = 0;
  return bson_init_static(&view, doc.data, doc.size) &&
         bson_validate(&view, BSON_VALIDATE_NONE, &bad);
}

void Append(const uint8_t* bytes, size_t length, std::vector<uint8_t>* out) {
  out->insert(out->end(), bytes, bytes + length);
}

// Reserves the size word of a container that starts at out's end.
size_t BeginContainer(std::vector<uint8_t>* out) {
  const size_t start = out->size();
  out->resize(start + kSizeWordLength);
  return start;
}

void FinishContainer(size_t start, std::vector<uint8_t>* out) {
  out->push_back(kEndOfElements);
  EncodeFixed32(out->data() + start, static_cast<uint32_t>(out->size() - start));
}

// True when the array's size word at value declares an end at or before
// limit; *last is then the offset of its final byte.
bool FindArrayEnd(const uint8_t* bytes, size_t value, size_t limit, size_t* last) {
  const int32_t declared = DecodeFixedInt32(bytes + value);
  if (declared < static_cast<int32_t>(kEmptyDocumentSize)) return false;
  if (static_cast<size_t>(declared) > limit - value) return false;
  *last = value + static_cast<size_t>(declared) - 1;
  return true;
}

// Copies the records of the array whose value starts at value, held up to
// limit, into doc, up to the first record that is not a whole, sound
// embedded document. True when every record was copied and the array ends
// within limit.
bool CopyRecords(const uint8_t* bytes, size_t value, size_t limit, std::vector<uint8_t>* doc,
                 SalvagedDocument* out) {
  const size_t array = BeginContainer(doc);
  size_t last = 0;
  const bool ends_within = FindArrayEnd(bytes, value, limit, &last);
  // Records never run past the array's own end, when it is held.
  const size_t items_end = ends_within ? last : limit;
  size_t item = value + kSizeWordLength;
  while (item < items_end && bytes[item] == kDocumentType) {
    const void* nul = std::memchr(bytes + item + 1, 0, items_end - (item + 1));
    if (nul == nullptr) break;
    const size_t record = static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes) + 1;
    if (items_end - record < kSizeWordLength) break;
    const int32_t size = DecodeFixedInt32(bytes + record);
    if (size < static_cast<int32_t>(kEmptyDocumentSize)) break;
    if (static_cast<size_t>(size) > items_end - record) break;
    if (!IsSoundContainer(DocumentBytes{bytes + record, static_cast<uint32_t>(size)})) break;
    const size_t next = record + static_cast<size_t>(size);
    Append(bytes + item, next - item, doc);
    ++out->records_kept;
    item = next;
  }
  FinishContainer(array, doc);
  return ends_within && item == last && bytes[last] == kEndOfElements;
}

// Copies the record array element at element, named record_key and held up
// to limit, as CopyRecords does. False when an element is left out; also
// when element holds no record array's type and name.
bool CopyRecordArray(const uint8_t* bytes, size_t element, size_t limit, const char* record_key,
                     std::vector<uint8_t>* doc, SalvagedDocument* out) {
  const size_t name_length = std::strlen(record_key);
  const size_t value = element + 1 + name_length + 1;
  if (value > limit || limit - value < kSizeWordLength) return false;
  if (bytes[element] != kArrayType) return false;
  if (std::memcmp(bytes + element + 1, record_key, name_length + 1) != 0) return false;
  out->has_records = true;
  Append(bytes + element, value - element, doc);
  return CopyRecords(bytes, value, limit, doc, out);
}

bool IsRecordArray(const bson_iter_t& iter, const char* record_key) {
  return bson_iter_type(&iter) == BSON_TYPE_ARRAY &&
         std::strcmp(bson_iter_key(&iter), record_key) == 0;
}

}  // namespace

void SalvageStreamDocument(const uint8_t* bytes, size_t held, const char* record_key,
                           SalvagedDocument* out) {
  *out = SalvagedDocument();
  if (held < kEmptyDocumentSize) return;
  const int32_t declared = DeclaredSize(bytes);
  const bool ends_within = IsValidDeclaredSize(declared) &&
                           declared >= static_cast<int32_t>(kEmptyDocumentSize) &&
                           static_cast<size_t>(declared) <= held;
  // The elements lie before the final byte, or in every byte held.
  const size_t end = ends_within ? static_cast<size_t>(declared) - 1 : held;
  // libbson iterates only a document that ends where its size word says, so
  // the held elements are iterated in a copy framed to end after them; a
  // copy's offsets are those of the held bytes.
  std::vector<uint8_t> framed(bytes, bytes + end);
  framed.push_back(kEndOfElements);
  EncodeFixed32(framed.data(), static_cast<uint32_t>(framed.size()));
  bson_iter_t iter;
  if (!BeginElements(DocumentBytes{framed.data(), static_cast<uint32_t>(framed.size())}, &iter)) {
    return;
  }
  std::vector<uint8_t>& doc = out->bytes;
  const size_t start = BeginContainer(&doc);
  size_t next = kSizeWordLength;  // the element after the last one read
  bool complete = true;
  while (complete && bson_iter_next(&iter)) {
    const size_t element = iter.off;
    if (IsRecordArray(iter, record_key)) {
      complete = CopyRecordArray(bytes, element, end, record_key, &doc, out);
    } else if (HoldsContainer(iter) && !IsSoundContainer(ContainerBytes(iter))) {
      complete = false;
    } else {
      Append(framed.data() + element, ElementSize(iter), &doc);
    }
    next = element + ElementSize(iter);
  }
  if (complete && StoppedOnMalformedElement(iter)) {
    // A record array cut short is refused whole; its records still count.
    complete = false;
    if (!out->has_records) CopyRecordArray(bytes, next, end, record_key, &doc, out);
  }
  FinishContainer(start, &doc);
  out->whole = complete && ends_within && static_cast<size_t>(declared) == held &&
               bytes[end] == kEndOfElements;
}

}  // namespace bbkconv
