#include "document/bson_nesting.h"

#include <cstring>

#include "platform/le_coding.h"

namespace bbkconv {
namespace {

constexpr uint32_t kWordSize = 4;
// A size word and the final byte.
constexpr uint32_t kMinContainerSize = 5;
// The total word, the code's length word, a one-byte code and an empty scope.
constexpr uint32_t kMinCodeWithScopeSize = 14;
static_assert(kMinCodeWithScopeSize == 2 * kWordSize + 1 + kMinContainerSize,
              "the smallest code-with-scope value");
constexpr uint8_t kEndOfContainer = 0x00;
constexpr uint32_t kOidSize = 12;
constexpr uint32_t kBinarySubtypeSize = 1;

// A container's place in the document: its elements lie after its size
// word and end at its final byte at the latest.
struct Container {
  uint32_t start = 0;       // its size word
  uint32_t final_byte = 0;  // its last byte, 0x00
};

// What follows an element's name.
enum class Value { kSkipped, kContainer, kUnreadable };

// Reads the bytes before a bound, never at the bound or past it.
class BoundedReader {
 public:
  explicit BoundedReader(const uint8_t* data) : data_(data) {}

  uint8_t At(uint32_t at) const { return data_[at]; }

  bool Word(uint32_t at, uint32_t bound, uint32_t* word) const {
    if (at > bound || bound - at < kWordSize) return false;
    *word = DecodeFixed32(data_ + at);
    return true;
  }
  bool PastFixed(uint32_t at, uint32_t bound, uint32_t size, uint32_t* next) const {
    if (at > bound || bound - at < size) return false;
    *next = at + size;
    return true;
  }
  // Past the NUL that ends the text at at.
  bool PastText(uint32_t at, uint32_t bound, uint32_t* next) const {
    if (at >= bound) return false;
    const void* nul = std::memchr(data_ + at, '\0', bound - at);
    if (nul == nullptr) return false;
    *next = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - data_) + 1;
    return true;
  }
  // Past a length word, as many bytes as it says and extra bytes more.
  bool PastSized(uint32_t at, uint32_t bound, uint32_t extra, uint32_t* next) const {
    uint32_t length = 0;
    if (!Word(at, bound, &length)) return false;
    const uint32_t room = bound - at - kWordSize;
    if (length > room || extra > room - length) return false;
    *next = at + kWordSize + length + extra;
    return true;
  }
  // Past a string value: a length word counting the bytes and their final
  // NUL, which must be there.
  bool PastString(uint32_t at, uint32_t bound, uint32_t* next) const {
    uint32_t length = 0;
    return Word(at, bound, &length) && length > 0 && PastSized(at, bound, 0, next) &&
           data_[*next - 1] == '\0';
  }

 private:
  const uint8_t* data_;
};

// The embedded document or array whose size word is at at.
Value ReadContainer(const BoundedReader& bytes, uint32_t at, uint32_t bound, uint32_t* next,
                    Container* child) {
  uint32_t size = 0;
  if (!bytes.Word(at, bound, &size) || size > bound - at) return Value::kUnreadable;
  // libbson steps over a container that is too small to open, or whose
  // final byte is not 0x00, by its declared size, but reads none of its
  // elements.
  *next = at + size;
  if (size < kMinContainerSize || bytes.At(at + size - 1) != kEndOfContainer) {
    return Value::kSkipped;
  }
  *child = Container{at, at + size - 1};
  return Value::kContainer;
}

// binary := length:int32le subtype:uint8 bytes; the old subtype 0x02
// repeats the length, less its own four bytes, at the start of the bytes.
bool PastBinary(const BoundedReader& bytes, uint32_t at, uint32_t bound, uint32_t* next) {
  uint32_t length = 0;
  if (!bytes.Word(at, bound, &length) || !bytes.PastSized(at, bound, kBinarySubtypeSize, next)) {
    return false;
  }
  if (bytes.At(at + kWordSize) != BSON_SUBTYPE_BINARY_DEPRECATED) return true;
  uint32_t inner = 0;
  return length >= kWordSize && bytes.Word(at + kWordSize + kBinarySubtypeSize, bound, &inner) &&
         inner == length - kWordSize;
}

// code_with_scope := total:int32le code:string scope:document, where total
// counts all three and the scope ends where the total does.
Value ReadCodeWithScope(const BoundedReader& bytes, uint32_t at, uint32_t bound, uint32_t* next,
                        Container* child) {
  uint32_t total = 0;
  if (!bytes.Word(at, bound, &total) || total < kMinCodeWithScopeSize || total > bound - at) {
    return Value::kUnreadable;
  }
  const uint32_t value_end = at + total;
  // The code's length must count at least its NUL, which libbson does not
  // look for.
  uint32_t code_length = 0;
  uint32_t scope = 0;
  if (!bytes.Word(at + kWordSize, value_end, &code_length) || code_length == 0 ||
      !bytes.PastSized(at + kWordSize, value_end, 0, &scope)) {
    return Value::kUnreadable;
  }
  uint32_t scope_size = 0;
  if (!bytes.Word(scope, value_end, &scope_size) || scope_size < kMinContainerSize ||
      scope_size != value_end - scope) {
    return Value::kUnreadable;
  }
  return ReadContainer(bytes, scope, value_end, next, child);
}

// Steps over the value at at of an element of type type, which must end at
// bound at the latest: to *next, or into *child for a container.
Value ReadValue(const BoundedReader& bytes, uint8_t type, uint32_t at, uint32_t bound,
                uint32_t* next, Container* child) {
  bool read = false;
  switch (type) {
    case BSON_TYPE_UNDEFINED:
    case BSON_TYPE_NULL:
    case BSON_TYPE_MAXKEY:
    case BSON_TYPE_MINKEY: read = bytes.PastFixed(at, bound, 0, next); break;
    case BSON_TYPE_BOOL:
      // libbson refuses a boolean other than 0x00 or 0x01.
      read = bytes.PastFixed(at, bound, 1, next) && bytes.At(at) <= 1;
      break;
    case BSON_TYPE_INT32: read = bytes.PastFixed(at, bound, 4, next); break;
    case BSON_TYPE_DOUBLE:
    case BSON_TYPE_DATE_TIME:
    case BSON_TYPE_TIMESTAMP:
    case BSON_TYPE_INT64: read = bytes.PastFixed(at, bound, 8, next); break;
    case BSON_TYPE_OID: read = bytes.PastFixed(at, bound, kOidSize, next); break;
    case BSON_TYPE_DECIMAL128: read = bytes.PastFixed(at, bound, 16, next); break;
    case BSON_TYPE_UTF8:
    case BSON_TYPE_CODE:
    case BSON_TYPE_SYMBOL: read = bytes.PastString(at, bound, next); break;
    case BSON_TYPE_BINARY: read = PastBinary(bytes, at, bound, next); break;
    case BSON_TYPE_DBPOINTER:
      read = bytes.PastString(at, bound, next) && bytes.PastFixed(*next, bound, kOidSize, next);
      break;
    case BSON_TYPE_REGEX:
      read = bytes.PastText(at, bound, next) && bytes.PastText(*next, bound, next);
      break;
    case BSON_TYPE_DOCUMENT:
    case BSON_TYPE_ARRAY: return ReadContainer(bytes, at, bound, next, child);
    case BSON_TYPE_CODEWSCOPE: return ReadCodeWithScope(bytes, at, bound, next, child);
    default: break;
  }
  return read ? Value::kSkipped : Value::kUnreadable;
}

}  // namespace

bool IsNestingWithinLimit(const DocumentBytes& doc, uint32_t* offset) {
  if (doc.data == nullptr || doc.size < kMinContainerSize ||
      doc.data[doc.size - 1] != kEndOfContainer) {
    return true;
  }
  const BoundedReader bytes(doc.data);
  // The final byte of each open container, the document's at the bottom. A
  // container's elements resume after its child's final byte, as a reader's
  // do, whatever the child holds.
  uint32_t final_bytes[kMaxNestingDepth];
  int depth = 1;
  final_bytes[0] = doc.size - 1;
  uint32_t at = kWordSize;
  while (depth > 0) {
    const uint32_t bound = final_bytes[depth - 1];
    uint32_t value = 0;
    uint32_t next = 0;
    Container child;
    // A reader stops at the final byte, and at an element it cannot read:
    // the rest of the container is out of its reach.
    Value read = Value::kUnreadable;
    if (at < bound && bytes.At(at) != kEndOfContainer && bytes.PastText(at + 1, bound, &value)) {
      read = ReadValue(bytes, bytes.At(at), value, bound, &next, &child);
    }
    if (read == Value::kUnreadable) {
      at = bound + 1;
      --depth;
      continue;
    }
    at = next;
    if (read == Value::kSkipped) continue;
    if (depth == kMaxNestingDepth) {
      if (offset != nullptr) *offset = child.start;
      return false;
    }
    final_bytes[depth++] = child.final_byte;
    at = child.start + kWordSize;
  }
  return true;
}

}  // namespace bbkconv
