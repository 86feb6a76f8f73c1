#include "writing/item_array_document.h"

#include "container/file_format.h"

namespace bbkconv {

ItemArrayDocument::ItemArrayDocument(const char* array_key) {
  bson_init(&root_);
  bson_append_array_begin(&root_, array_key, -1, &array_);
}

ItemArrayDocument::~ItemArrayDocument() {
  if (item_open_) bson_append_document_end(&array_, &item_);
  if (array_open_) bson_append_array_end(&root_, &array_);
  bson_destroy(&root_);
}

bson_t* ItemArrayDocument::BeginItem() {
  char key_buffer[16];
  const char* key = nullptr;
  const size_t key_length = bson_uint32_to_string(count_, &key, key_buffer, sizeof(key_buffer));
  bson_append_document_begin(&array_, key, static_cast<int>(key_length), &item_);
  item_open_ = true;
  return &item_;
}

void ItemArrayDocument::EndItem() {
  bson_append_document_end(&array_, &item_);
  item_open_ = false;
  ++count_;
  // Growth stops far below libbson's own size limit, so no append can fail.
  if (array_.len > kMaxStreamDocumentSize) oversized_ = true;
}

const bson_t* ItemArrayDocument::Finish() {
  if (array_open_) {
    bson_append_array_end(&root_, &array_);
    array_open_ = false;
  }
  return &root_;
}

}  // namespace bbkconv
