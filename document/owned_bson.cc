/*
 * Places an empty BSON document in malloc storage of a chosen size and releases both with the
 * object. libbson works through the addresses of storage_ and storage_length_, so a block moved by
 * GrowStorage is the one the destructor frees.
 */
#include "document/owned_bson.h"

#include <cstdlib>
#include <new>

#include "platform/le_coding.h"

namespace bbkconv {
namespace {

void* GrowStorage(void* storage, size_t size, void*) { return std::realloc(storage, size); }

}  // namespace

OwnedBson::~OwnedBson() {
  // A document over the library's storage leaves that storage to its owner.
  if (document_ != nullptr) bson_destroy(document_);
  std::free(storage_);
}

std::unique_ptr<OwnedBson> OwnedBson::WithCapacity(size_t capacity) {
  std::unique_ptr<OwnedBson> owned(new (std::nothrow) OwnedBson(InStorage{}));
  if (owned == nullptr) return nullptr;
  owned->storage_ = static_cast<uint8_t*>(std::malloc(capacity));
  if (owned->storage_ == nullptr) return nullptr;
  owned->storage_length_ = capacity;
  // libbson adopts the bytes it finds, so they must already form an empty document: the length 5,
  // then a closing zero.
  EncodeFixed32(owned->storage_, static_cast<uint32_t>(kEmptyDocumentSize));
  owned->storage_[kEmptyDocumentSize - 1] = 0;
  owned->document_ =
      bson_new_from_buffer(&owned->storage_, &owned->storage_length_, &GrowStorage, nullptr);
  if (owned->document_ == nullptr) return nullptr;
  return owned;
}

}  // namespace bbkconv
