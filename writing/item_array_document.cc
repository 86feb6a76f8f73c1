#include "writing/item_array_document.h"

#include "container/file_format.h"

namespace bbkconv {

ItemArrayDocument::ItemArrayDocument(const char* array_key)
    : array_open_(buffer_.BeginArray(array_key)) {}

bson_t* ItemArrayDocument::BeginItem() {
  item_.Reset();
  item_begun_ = true;
  return item_.get();
}

DocumentBuffer* ItemArrayDocument::OpenItem() {
  item_begun_ = false;
  item_opened_ = buffer_.BeginItem();
  buffer_.AppendElementsOf(item_.get());
  return &buffer_;
}

void ItemArrayDocument::EndItem() {
  if (item_begun_) buffer_.AppendItem(item_.get());
  if (item_opened_) buffer_.End();
  item_begun_ = false;
  item_opened_ = false;
  if (buffer_.open_size() > kMaxStreamDocumentSize) oversized_ = true;
}

const bson_t* ItemArrayDocument::Finish() {
  if (array_open_) {
    buffer_.End();
    array_open_ = false;
  }
  return FinishAsBson(&buffer_, &view_);
}

}  // namespace bbkconv
