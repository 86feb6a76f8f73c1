/*
 * Assembles BSON in one growing byte array, with nested levels written in place. An append
 * reserves its full size first and only then writes type, key and value at length_, so a refused
 * one leaves the bytes as they were. Opening a level records where its size word lies and skips
 * over it; End fills that word in once the length is known, and Finish does the same for the
 * top-level document. Every reservation also covers the closing bytes still owed, which is why End
 * can write without checking for room.
 */
#include "document/document_buffer.h"

#include <algorithm>
#include <cstring>

#include "platform/le_coding.h"

namespace bbkconv {
namespace {

constexpr uint8_t kTypeText = 0x02;
constexpr uint8_t kTypeDocument = 0x03;
constexpr uint8_t kTypeArray = 0x04;
constexpr uint8_t kTypeInt32 = 0x10;
constexpr size_t kSizeWordLength = 4;
constexpr size_t kEmptyDocumentLength = kSizeWordLength + 1;
// The first storage a buffer takes: room for a few record documents.
constexpr size_t kInitialCapacity = 4096;
// The decimal text of an array key.
class ItemKeyText {
 public:
  // Digits come out lowest first and are then turned round: 120 is gathered as "021" and stored as
  // "120". The loop body runs once even for 0, which gives the key "0".
  explicit ItemKeyText(uint32_t value) {
    char reversed[kMaxLength];
    do {
      reversed[length_++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < length_; ++i) text_[i] = reversed[length_ - 1 - i];
  }
  std::string_view view() const { return std::string_view(text_, length_); }

 private:
  static constexpr size_t kMaxLength = 10;  // UINT32_MAX has 10 digits
  char text_[kMaxLength];
  size_t length_ = 0;
};

size_t HeaderLength(std::string_view key) { return 1 + key.size() + 1; }

}  // namespace

uint32_t DocumentBuffer::open_size() const {
  if (depth_ == 0) return size();
  // The + 1 is the level's own closing byte, not yet written: a level just begun spans 4 bytes and
  // reports 5.
  return static_cast<uint32_t>(length_ - levels_[depth_ - 1].start + 1);
}

bool DocumentBuffer::Grow(size_t needed) {
  // Doubling keeps the number of moves logarithmic in the final size.
  // REQUIRES: needed <= kMaxBytes, which Reserve checks.
  size_t capacity = std::max(capacity_, kInitialCapacity);
  while (capacity < needed) capacity *= 2;
  // Doubling past 2^30 gives 2^31, one more than kMaxBytes; the capped value still covers needed.
  capacity = std::min(capacity, kMaxBytes);
  void* grown = std::realloc(bytes_.get(), capacity);
  // A refused realloc leaves the old block intact and still owned by bytes_.
  if (grown == nullptr) {
    failed_ = true;
    return false;
  }
  // realloc has already disposed of the old block, so ownership is dropped first; otherwise reset
  // would free it a second time.
  static_cast<void>(bytes_.release());
  bytes_.reset(static_cast<uint8_t*>(grown));
  capacity_ = capacity;
  return true;
}

bool DocumentBuffer::Reserve(size_t n) {
  if (failed_ || full_) return false;
  // The closing bytes: one per open level and the top-level document's.
  const size_t closing = static_cast<size_t>(depth_) + 1;
  // length_ + closing never exceeds kMaxBytes, so this subtraction cannot wrap. An int32 under the
  // key "a" in an empty buffer has n = 3 + 4 = 7, and needed becomes 4 + 7 + 1 = 12.
  if (n > kMaxBytes - length_ - closing) {
    full_ = true;
    return false;
  }
  const size_t needed = length_ + n + closing;
  return needed <= capacity_ || Grow(needed);
}

void DocumentBuffer::Put(const void* bytes, size_t n) {
  std::memcpy(bytes_.get() + length_, bytes, n);
  length_ += n;
}

void DocumentBuffer::PutFixed32(uint32_t value) {
  EncodeFixed32(bytes_.get() + length_, value);
  length_ += kSizeWordLength;
}

void DocumentBuffer::PutHeader(uint8_t type, std::string_view key) {
  uint8_t* p = bytes_.get() + length_;
  p[0] = type;
  std::memcpy(p + 1, key.data(), key.size());
  p[1 + key.size()] = 0;
  length_ += HeaderLength(key);
  // The element counts toward the level that receives it, so Begin must call this before it raises
  // depth_.
  if (depth_ > 0) {
    ++levels_[depth_ - 1].items;
  } else {
    ++top_items_;
  }
}

uint32_t DocumentBuffer::NextItemKey() const {
  return depth_ > 0 ? levels_[depth_ - 1].items : top_items_;
}

bool DocumentBuffer::PutWithHeader(uint8_t type, std::string_view key, const uint8_t* body,
                                   size_t body_length) {
  if (!Reserve(HeaderLength(key) + body_length)) return false;
  PutHeader(type, key);
  Put(body, body_length);
  return true;
}

bool DocumentBuffer::AppendText(std::string_view key, std::string_view text) {
  if (!Reserve(HeaderLength(key) + kSizeWordLength + text.size() + 1)) return false;
  PutHeader(kTypeText, key);
  PutFixed32(static_cast<uint32_t>(text.size() + 1));
  Put(text.data(), text.size());
  bytes_.get()[length_++] = 0;
  return true;
}

bool DocumentBuffer::AppendInt32(std::string_view key, int32_t value) {
  uint8_t body[kSizeWordLength];
  EncodeFixed32(body, static_cast<uint32_t>(value));
  return PutWithHeader(kTypeInt32, key, body, sizeof(body));
}

bool DocumentBuffer::Begin(uint8_t type, std::string_view key) {
  // At the depth limit the buffer is marked neither failed nor full; the return value is the only
  // sign, and no End belongs to such a call.
  if (depth_ == kMaxDepth) return false;
  // The size word, and the closing byte of the new level.
  if (!Reserve(HeaderLength(key) + kSizeWordLength + 1)) return false;
  PutHeader(type, key);
  levels_[depth_] = Level{length_, 0};
  ++depth_;
  length_ += kSizeWordLength;  // written by End
  return true;
}

bool DocumentBuffer::BeginUnderNextKey(uint8_t type) {
  // The key text sits in a temporary that lasts until Begin returns, by which time PutHeader has
  // copied it.
  return Begin(type, ItemKeyText(NextItemKey()).view());
}

bool DocumentBuffer::BeginDocument(std::string_view key) { return Begin(kTypeDocument, key); }

bool DocumentBuffer::BeginArray(std::string_view key) { return Begin(kTypeArray, key); }

bool DocumentBuffer::BeginItem() { return BeginUnderNextKey(kTypeDocument); }

void DocumentBuffer::End() {
  --depth_;
  // The closing byte goes in first so that length_ - start counts it: a level without elements
  // ends up as 4 + 1 = 5.
  bytes_.get()[length_++] = 0;
  const size_t start = levels_[depth_].start;
  EncodeFixed32(bytes_.get() + start, static_cast<uint32_t>(length_ - start));
}

bool DocumentBuffer::AppendElementsOf(const bson_t* doc) {
  if (doc->len < kEmptyDocumentLength) return true;
  // Leaves out doc's size word and final byte. The copied elements are not added to the level's
  // item count, so keys generated afterwards would not account for them.
  const size_t elements = doc->len - kEmptyDocumentLength;
  if (!Reserve(elements)) return false;
  Put(bson_get_data(doc) + kSizeWordLength, elements);
  return true;
}

bool DocumentBuffer::AppendItem(const bson_t* doc) {
  const ItemKeyText key(NextItemKey());
  return PutWithHeader(kTypeDocument, key.view(), bson_get_data(doc), doc->len);
}

bool DocumentBuffer::PutDocumentOf(uint8_t type, std::string_view key,
                                   const DocumentBuffer& other) {
  if (other.failed_) {
    failed_ = true;
    return false;
  }
  // Finish alone sets a top-level size word, so other's may be unset; its size is worked out from
  // length_ instead. Elements of 7 bytes give 7 + 5 = 12.
  const size_t elements = other.length_ - kSizeWordLength;
  if (!Reserve(HeaderLength(key) + kSizeWordLength + elements + 1)) return false;
  PutHeader(type, key);
  PutFixed32(static_cast<uint32_t>(elements + kEmptyDocumentLength));
  // An empty other may own no storage yet.
  if (elements > 0) Put(other.bytes_.get() + kSizeWordLength, elements);
  bytes_.get()[length_++] = 0;
  return true;
}

bool DocumentBuffer::AppendArray(std::string_view key, const DocumentBuffer& other) {
  return PutDocumentOf(kTypeArray, key, other);
}

bool DocumentBuffer::AppendItem(const DocumentBuffer& other) {
  const ItemKeyText key(NextItemKey());
  return PutDocumentOf(kTypeDocument, key.view(), other);
}

void DocumentBuffer::Clear() {
  // Levels still open are dropped without End; the next Begin overwrites their entries.
  length_ = kSizeWordLength;
  top_items_ = 0;
  depth_ = 0;
}

const uint8_t* DocumentBuffer::Finish() {
  if (failed_) return nullptr;
  // Once there is storage, every reservation kept room for the closing byte.
  if (bytes_ == nullptr && !Grow(kEmptyDocumentLength)) return nullptr;
  // length_ is not advanced, so Finish can be repeated, and a later append writes over this
  // closing byte.
  bytes_.get()[length_] = 0;
  EncodeFixed32(bytes_.get(), static_cast<uint32_t>(length_ + 1));
  return bytes_.get();
}

const bson_t* FinishAsBson(DocumentBuffer* buffer, bson_t* view) {
  const uint8_t* bytes = buffer->Finish();
  // bson_init_static compares the size word with the length passed. They agree only when nothing
  // is open, since size() also counts the closing bytes of open levels and Finish does not.
  if (bytes == nullptr || !bson_init_static(view, bytes, buffer->size())) return nullptr;
  return view;
}

void AppendElementsTo(DocumentBuffer* buffer, bson_t* doc) {
  bson_t view;
  // bson_concat copies the elements, so doc does not depend on the buffer afterwards. A failed
  // buffer leaves doc unchanged.
  if (FinishAsBson(buffer, &view) != nullptr) bson_concat(doc, &view);
}

}  // namespace bbkconv
