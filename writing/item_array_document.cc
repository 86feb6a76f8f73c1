#include "writing/item_array_document.h"

#include "container/file_format.h"
#include "container/parallel_gzip_stream.h"

namespace bbkconv {
namespace {

// The bytes gathered before they are handed to the stream, so that an item
// of a few hundred bytes costs it no call.
constexpr size_t kFeedStep = 64 * 1024;

}  // namespace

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
  // Between items only the top-level document and its array are open, so
  // every byte written but their size words is final.
  const size_t written = buffer_.written_length();
  if (stream_ != nullptr && !stopped() && written - fed_ >= kFeedStep) {
    stream_->Append(buffer_.written() + fed_, written - fed_);
    fed_ = written;
  }
}

const bson_t* ItemArrayDocument::Finish() {
  if (array_open_) {
    buffer_.End();
    array_open_ = false;
  }
  return FinishAsBson(&buffer_, &view_);
}

}  // namespace bbkconv
