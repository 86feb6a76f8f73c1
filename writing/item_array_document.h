// A stream document whose single top-level key holds an array of item
// documents, such as {"bson": [status, status, ...]}, built in a buffer
// that checks its growth (document/document_buffer.h). Each item is built
// apart as a small libbson document and copied in whole; an item that goes
// on with arrays of other records continues in the buffer itself. The
// items ended may be handed on as they are made, to a parallel compressor.
#ifndef BBKCONV_WRITING_ITEM_ARRAY_DOCUMENT_H_
#define BBKCONV_WRITING_ITEM_ARRAY_DOCUMENT_H_

#include <bson/bson.h>

#include <cstdint>

#include "document/bson_document.h"
#include "document/document_buffer.h"

namespace bbkconv {

class ParallelGzipStream;

class ItemArrayDocument {
 public:
  // REQUIRES: array_key holds no NUL.
  explicit ItemArrayDocument(const char* array_key);
  ItemArrayDocument(const ItemArrayDocument&) = delete;
  ItemArrayDocument& operator=(const ItemArrayDocument&) = delete;

  // Appends the document's bytes to stream as items end, some at a time,
  // until the document stops: all but its first bytes (the size words, set
  // at Finish) are then those of the finished document. stream must outlive
  // the calls that add items. REQUIRES: no item was added yet.
  void FeedInto(ParallelGzipStream* stream) { stream_ = stream; }

  // Begins the next element (keys "0", "1", ...) as an empty document and
  // returns it for the caller to fill; it lives until the next BeginItem.
  // REQUIRES: no element is open and Finish was not called.
  bson_t* BeginItem();
  // Copies what the element begun holds into the stream and leaves the
  // element open there: the caller appends further elements to the buffer
  // returned, then calls EndItem. REQUIRES: BeginItem was called, and
  // neither OpenItem nor EndItem since.
  DocumentBuffer* OpenItem();
  // Adds the element begun to the stream, or closes the one opened.
  void EndItem();

  // True once no more items should be added: they have outgrown the largest
  // stream document that a reader accepts (the finished document's size
  // then tells the compressor to refuse it), or the buffer has failed.
  bool stopped() const { return oversized_ || buffer_.failed(); }

  // Ends the array and returns a read-only view of the document, valid while
  // the object lives; null when the buffer failed, for want of memory.
  const bson_t* Finish();

 private:
  DocumentBuffer buffer_;
  BsonDocument item_;
  bson_t view_;
  bool array_open_ = false;
  bool item_begun_ = false;
  bool item_opened_ = false;  // the element is open in the buffer
  bool oversized_ = false;
  ParallelGzipStream* stream_ = nullptr;
  size_t fed_ = 0;  // the bytes appended to stream_
};

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_ITEM_ARRAY_DOCUMENT_H_
