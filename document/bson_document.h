// Owning handles for the BSON documents and arrays that encoders build.
#ifndef BBKCONV_DOCUMENT_BSON_DOCUMENT_H_
#define BBKCONV_DOCUMENT_BSON_DOCUMENT_H_

#include <bson/bson.h>

#include <cstdint>

namespace bbkconv {

// A top-level document, empty when created and destroyed with the object.
class BsonDocument {
 public:
  BsonDocument() { bson_init(&doc_); }
  ~BsonDocument() { bson_destroy(&doc_); }
  BsonDocument(const BsonDocument&) = delete;
  BsonDocument& operator=(const BsonDocument&) = delete;

  bson_t* get() { return &doc_; }
  const bson_t* get() const { return &doc_; }
  // Empties the document for reuse. The storage libbson took stays, so a
  // document reused for one record after another allocates only until it
  // has held the largest of them.
  void Reset() { bson_reinit(&doc_); }

 private:
  bson_t doc_;
};

// Appends documents to an array under the keys "0", "1", ... in order,
// continuing after the elements the array already holds.
class ArrayItems {
 public:
  // REQUIRES: array outlives the object and is appended to only through it.
  explicit ArrayItems(bson_t* array) : array_(array), count_(bson_count_keys(array)) {}
  ArrayItems(const ArrayItems&) = delete;
  ArrayItems& operator=(const ArrayItems&) = delete;

  // Begins the next element as an embedded document; End closes it. False,
  // with item left unusable, when the array has reached libbson's maximum
  // document size: the caller then stops adding.
  bool Begin(bson_t* item) {
    char key_buffer[16];
    const char* key = nullptr;
    const size_t length = bson_uint32_to_string(count_, &key, key_buffer, sizeof(key_buffer));
    return bson_append_document_begin(array_, key, static_cast<int>(length), item);
  }
  void End(bson_t* item) {
    bson_append_document_end(array_, item);
    ++count_;
  }

 private:
  bson_t* array_;
  uint32_t count_;
};

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_BSON_DOCUMENT_H_
