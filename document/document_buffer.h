// A BSON document built in storage the library owns, for the documents that
// grow with the input: stream documents, the pinfo document and its parts.
// Every growth is checked: a refused allocation fails the buffer, and from
// then on nothing more is added, so running out of memory is a result the
// caller reports. (libbson aborts the process when its own growth is
// refused.) The small documents of single records are built with libbson and
// copied in whole.
//
// document := size:int32 element* 0x00     size counts every byte of it
// element  := type:byte key:cstring value
//   0x02 text:                 size:int32 (bytes + 1) bytes 0x00
//   0x03 document, 0x04 array: a document; array keys are "0", "1", ...
//   0x10 int32:                4 bytes
// All numbers are little-endian; the bytes are those libbson writes for the
// same appends.
#ifndef BBKCONV_DOCUMENT_DOCUMENT_BUFFER_H_
#define BBKCONV_DOCUMENT_DOCUMENT_BUFFER_H_

#include <bson/bson.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace bbkconv {

class DocumentBuffer {
 public:
  // The largest document a buffer holds: libbson's maximum document size.
  static constexpr size_t kMaxBytes = INT32_MAX;
  // Documents and arrays open at once below the top-level document.
  static constexpr int kMaxDepth = 8;

  // An empty top-level document. Allocates nothing until something is added.
  DocumentBuffer() = default;
  DocumentBuffer(const DocumentBuffer&) = delete;
  DocumentBuffer& operator=(const DocumentBuffer&) = delete;

  // Each append adds one element to the innermost open document or array
  // (the top-level document when none is open) and returns true. It returns
  // false, adding nothing, when the growth it needs is refused (which fails
  // the buffer) or would take the document past kMaxBytes (which makes it
  // full); a failed or full buffer refuses every later append, so what it
  // holds stays well formed once the open levels are ended.
  // REQUIRES: keys hold no NUL.
  bool AppendText(std::string_view key, std::string_view text);
  bool AppendInt32(std::string_view key, int32_t value);
  bool BeginDocument(std::string_view key);
  bool BeginArray(std::string_view key);
  // Begins a document under the next array key: the number of elements the
  // innermost open array (or the top-level document, when it is used as an
  // array) holds. REQUIRES: fewer than kMaxDepth levels are open.
  bool BeginItem();
  // Closes the innermost open document or array; room for its closing byte
  // was kept when it began. REQUIRES: one is open.
  void End();

  // The elements of a finished libbson document, appended as they are.
  // REQUIRES: the innermost open level is a document.
  bool AppendElementsOf(const bson_t* doc);
  // A finished libbson document as the next array item.
  bool AppendItem(const bson_t* doc);
  // Another buffer's top-level document as an array under key, or as the
  // next array item. other is left as it is; a failed other fails this
  // buffer. REQUIRES: other has nothing open.
  bool AppendArray(std::string_view key, const DocumentBuffer& other);
  bool AppendItem(const DocumentBuffer& other);

  // Empties the document for reuse, keeping its storage, its failure and
  // its fullness.
  void Clear();

  // True once an allocation was refused: the document is incomplete.
  bool failed() const { return failed_; }
  // True once an append was refused for kMaxBytes.
  bool full() const { return full_; }
  // The size of the top-level document once finished, counting the closing
  // bytes of everything still open.
  uint32_t size() const { return static_cast<uint32_t>(length_ + 1 + depth_); }
  // The size of the innermost open document or array once closed (the
  // top-level document's when none is open).
  uint32_t open_size() const;
  // The bytes written so far, valid until the buffer changes: those of
  // every element appended, with the size words of the levels still open
  // (the top-level document's among them) not yet set. Null before the
  // first append.
  const uint8_t* written() const { return bytes_.get(); }
  size_t written_length() const { return bytes_ != nullptr ? length_ : 0; }

  // Writes the closing byte and size word of the top-level document and
  // returns its size() bytes, valid until the buffer changes; null when the
  // buffer failed or the storage for an empty document is refused.
  // REQUIRES: nothing is open.
  const uint8_t* Finish();

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  struct Level {
    size_t start;    // offset of the level's size word
    uint32_t items;  // elements added, for the next array key
  };

  // Makes room for n more bytes, with room kept for the closing bytes of
  // the top-level document and of every open level.
  bool Reserve(size_t n);
  // Moves the bytes to storage of at least needed bytes.
  bool Grow(size_t needed);
  bool Begin(uint8_t type, std::string_view key);
  bool BeginUnderNextKey(uint8_t type);
  bool PutWithHeader(uint8_t type, std::string_view key, const uint8_t* body, size_t body_length);
  bool PutDocumentOf(uint8_t type, std::string_view key, const DocumentBuffer& other);
  // The header of one element: type, key, NUL. REQUIRES: room reserved.
  void PutHeader(uint8_t type, std::string_view key);
  void Put(const void* bytes, size_t n);
  void PutFixed32(uint32_t value);
  uint32_t NextItemKey() const;

  std::unique_ptr<uint8_t, FreeDeleter> bytes_;
  size_t capacity_ = 0;
  size_t length_ = 4;  // the top-level size word is always counted
  uint32_t top_items_ = 0;
  Level levels_[kMaxDepth] = {};
  int depth_ = 0;
  bool failed_ = false;
  bool full_ = false;
};

// Finishes buffer and sets *view to a read-only libbson document over its
// bytes (no copy, no allocation), valid until the buffer changes. Returns
// view, or null when the buffer failed. REQUIRES: nothing is open.
const bson_t* FinishAsBson(DocumentBuffer* buffer, bson_t* view);

// Appends the elements of buffer's top-level document to doc, a document
// libbson grows: for callers that hold their documents in libbson.
// REQUIRES: nothing is open in buffer.
void AppendElementsTo(DocumentBuffer* buffer, bson_t* doc);

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_DOCUMENT_BUFFER_H_
