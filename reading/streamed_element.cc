/*
 * Copies one BSON element at a time from the decoded window into a vector, measuring it by its
 * type and length word, then lets libbson judge the copy. The caller appends the type byte, calls
 * TakeName, then TakeValue with the room recomputed, and finally CloseAsSingleElement. Sizes are
 * held against the room before value bytes are taken, so an element too long for its container
 * gives kOdd even where the stream would also run out.
 */
#include "reading/streamed_element.h"

#include "document/bson_view.h"
#include "platform/le_coding.h"

namespace bbkconv {
namespace {

constexpr uint64_t kLengthWordBytes = 4;
constexpr uint64_t kObjectIdBytes = 12;

// The bytes a value of a fixed size takes, or -1 for a type whose size its
// bytes give, or -2 for a type libbson does not know.
int FixedValueSize(uint8_t type) {
  switch (type) {
    case BSON_TYPE_DOUBLE:
    case BSON_TYPE_DATE_TIME:
    case BSON_TYPE_TIMESTAMP:
    case BSON_TYPE_INT64: return 8;
    case BSON_TYPE_INT32: return 4;
    case BSON_TYPE_BOOL: return 1;
    case BSON_TYPE_OID: return static_cast<int>(kObjectIdBytes);
    case BSON_TYPE_DECIMAL128: return 16;
    case BSON_TYPE_UNDEFINED:
    case BSON_TYPE_NULL:
    case BSON_TYPE_MAXKEY:
    case BSON_TYPE_MINKEY: return 0;
    case BSON_TYPE_UTF8:
    case BSON_TYPE_CODE:
    case BSON_TYPE_SYMBOL:
    case BSON_TYPE_BINARY:
    case BSON_TYPE_DBPOINTER:
    case BSON_TYPE_DOCUMENT:
    case BSON_TYPE_ARRAY:
    case BSON_TYPE_CODEWSCOPE:
    case BSON_TYPE_REGEX: return -1;
    default: return -2;
  }
}

// What follows a value's length word, given the word.
uint64_t BytesAfterLengthWord(uint8_t type, uint32_t length) {
  switch (type) {
    // The extra byte is the subtype. The sum is 64-bit, so a length of 0xFFFFFFFF cannot wrap to a
    // small count.
    case BSON_TYPE_BINARY: return 1 + uint64_t{length};
    case BSON_TYPE_DBPOINTER: return uint64_t{length} + kObjectIdBytes;
    case BSON_TYPE_DOCUMENT:
    case BSON_TYPE_ARRAY:
    case BSON_TYPE_CODEWSCOPE:
      // The word counts itself; a smaller one is not an element.
      return length < kLengthWordBytes ? UINT64_MAX : length - kLengthWordBytes;
    default: return length;  // string, code, symbol
  }
}

ElementTake Taken(bool taken) { return taken ? ElementTake::kTaken : ElementTake::kStreamEnds; }

ElementTake TakeCString(DecodedWindow* window, uint64_t* room, std::vector<uint8_t>* out) {
  const size_t before = out->size();
  if (!window->TakeThroughNul(*room, out)) {
    // Filling the whole room without a NUL means the text does not end inside its container;
    // stopping earlier means the stream gave out.
    return out->size() - before == *room ? ElementTake::kOdd : ElementTake::kStreamEnds;
  }
  *room -= out->size() - before;
  return ElementTake::kTaken;
}

}  // namespace

ElementTake TakeName(DecodedWindow* window, uint64_t room, std::vector<uint8_t>* out) {
  return TakeCString(window, &room, out);
}

ElementTake TakeValue(DecodedWindow* window, uint8_t type, uint64_t room,
                      std::vector<uint8_t>* out) {
  const int fixed = FixedValueSize(type);
  if (fixed == -2) return ElementTake::kOdd;
  if (fixed >= 0) {
    if (static_cast<uint64_t>(fixed) > room) return ElementTake::kOdd;
    return Taken(window->Take(static_cast<uint64_t>(fixed), out));
  }
  if (type == BSON_TYPE_REGEX) {
    ElementTake take = TakeCString(window, &room, out);
    // The first text has already reduced room, so both share one limit.
    if (take == ElementTake::kTaken) take = TakeCString(window, &room, out);
    return take;
  }
  if (room < kLengthWordBytes) return ElementTake::kOdd;
  // An offset, not a pointer, because Take may reallocate *out.
  const size_t word_at = out->size();
  if (!window->Take(kLengthWordBytes, out)) return ElementTake::kStreamEnds;
  const uint64_t rest = BytesAfterLengthWord(type, DecodeFixed32(out->data() + word_at));
  // With room 10, a string's length word of 6 just fits and 7 is odd. The check above keeps the
  // subtraction from wrapping.
  if (rest > room - kLengthWordBytes) return ElementTake::kOdd;
  return Taken(window->Take(rest, out));
}

// An int32 element named "0" takes 7 bytes, so its document is 4 + 7 + 1 = 12. *element points
// into *doc, which must stay unchanged while it is used.
bool CloseAsSingleElement(std::vector<uint8_t>* doc, bson_iter_t* element) {
  doc->push_back(0);
  if (doc->size() > UINT32_MAX) return false;
  EncodeFixed32(doc->data(), static_cast<uint32_t>(doc->size()));
  bson_iter_t iter;
  if (!BeginElements(DocumentBytes{doc->data(), static_cast<uint32_t>(doc->size())}, &iter) ||
      !bson_iter_next(&iter)) {
    return false;
  }
  *element = iter;
  // bson_iter_next also returns false on corrupt bytes, so a clean end needs the second test.
  return !bson_iter_next(&iter) && !StoppedOnMalformedElement(iter);
}

}  // namespace bbkconv
