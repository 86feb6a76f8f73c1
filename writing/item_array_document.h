// A stream document whose single top-level key holds an array of item
// documents, such as {"bson": [status, status, ...]}.
#ifndef BBKCONV_WRITING_ITEM_ARRAY_DOCUMENT_H_
#define BBKCONV_WRITING_ITEM_ARRAY_DOCUMENT_H_

#include <bson/bson.h>

#include <cstdint>

namespace bbkconv {

class ItemArrayDocument {
 public:
  // REQUIRES: array_key outlives the object.
  explicit ItemArrayDocument(const char* array_key);
  ~ItemArrayDocument();
  ItemArrayDocument(const ItemArrayDocument&) = delete;
  ItemArrayDocument& operator=(const ItemArrayDocument&) = delete;

  // Begins the next element (keys "0", "1", ...) and returns it for the
  // caller to fill. REQUIRES: no element is open and Finish was not called.
  bson_t* BeginItem();
  void EndItem();

  // True once the items have outgrown the largest stream document that a
  // reader accepts; callers stop adding items, and the finished document's
  // size then tells the compressor to refuse it.
  bool oversized() const { return oversized_; }

  // Ends the array and returns the document, valid while the object lives.
  const bson_t* Finish();

 private:
  bson_t root_;
  bson_t array_;
  bson_t item_;
  uint32_t count_ = 0;
  bool item_open_ = false;
  bool array_open_ = true;
  bool oversized_ = false;
};

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_ITEM_ARRAY_DOCUMENT_H_
