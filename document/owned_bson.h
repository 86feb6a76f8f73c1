// Ownership of documents and texts that libbson allocates.
#ifndef BBKCONV_DOCUMENT_OWNED_BSON_H_
#define BBKCONV_DOCUMENT_OWNED_BSON_H_

#include <bson/bson.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "document/bson_view.h"

namespace bbkconv {

// A document destroyed with the object. (bson_t is over-aligned, which
// standard smart pointers do not accept as a type.)
class OwnedBson {
 public:
  // A document from bson_new.
  OwnedBson() : document_(bson_new()) {}
  ~OwnedBson();
  OwnedBson(const OwnedBson&) = delete;
  OwnedBson& operator=(const OwnedBson&) = delete;

  // An empty document in capacity bytes of storage the library allocates
  // and checks itself, for libbson to fill without growing it (libbson
  // aborts when its own growth is refused); past the capacity libbson would
  // grow it with realloc. Null when the storage cannot be had.
  // REQUIRES: 5 <= capacity <= INT32_MAX.
  static std::unique_ptr<OwnedBson> WithCapacity(size_t capacity);

  bson_t* get() const { return document_; }
  // The finished document's bytes, valid while the object lives unchanged.
  DocumentBytes bytes() const { return DocumentBytes{bson_get_data(document_), document_->len}; }

 private:
  struct InStorage {};
  explicit OwnedBson(InStorage) {}

  bson_t* document_ = nullptr;
  // The storage of WithCapacity; libbson keeps the addresses of both.
  uint8_t* storage_ = nullptr;
  size_t storage_length_ = 0;
};

// A NUL-terminated text from libbson, released with bson_free.
class OwnedBsonText {
 public:
  explicit OwnedBsonText(char* text) : text_(text) {}
  ~OwnedBsonText() { bson_free(text_); }
  OwnedBsonText(const OwnedBsonText&) = delete;
  OwnedBsonText& operator=(const OwnedBsonText&) = delete;

  const char* get() const { return text_; }

 private:
  char* text_;
};

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_OWNED_BSON_H_
