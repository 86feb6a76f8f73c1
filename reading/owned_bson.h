// Ownership of documents and texts that libbson allocates.
#ifndef BBKCONV_READING_OWNED_BSON_H_
#define BBKCONV_READING_OWNED_BSON_H_

#include <bson/bson.h>

#include "reading/bson_view.h"

namespace bbkconv {

// A document from bson_new, destroyed with the object. (bson_t is
// over-aligned, which standard smart pointers do not accept as a type.)
class OwnedBson {
 public:
  OwnedBson() : document_(bson_new()) {}
  ~OwnedBson() { bson_destroy(document_); }
  OwnedBson(const OwnedBson&) = delete;
  OwnedBson& operator=(const OwnedBson&) = delete;

  bson_t* get() const { return document_; }
  // The finished document's bytes, valid while the object lives unchanged.
  DocumentBytes bytes() const { return DocumentBytes{bson_get_data(document_), document_->len}; }

 private:
  bson_t* document_;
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

#endif  // BBKCONV_READING_OWNED_BSON_H_
