#include "document/json_document.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace bbkconv {
namespace {

struct JsonReaderDeleter {
  void operator()(bson_json_reader_t* reader) const { bson_json_reader_destroy(reader); }
};

// How many bytes the reader takes from the text at a time.
constexpr size_t kJsonReadChunk = 16384;
// bson_json_reader_read's results.
constexpr int kReadDocument = 1;
constexpr int kReadEnd = 0;

// No document libbson reads from length bytes of JSON is larger than this,
// so a document given this much storage never grows. The densest text is an
// array of one-digit numbers: two bytes ("1,") give an element of at most 16
// (type, a key of up to 10 digits and its NUL, four value bytes); the rest
// covers the outer document and the closing byte of each level libbson
// keeps room for.
constexpr size_t kBsonBytesPerJsonByte = 8;
constexpr size_t kDocumentSlack = 256;

size_t DocumentCapacityFor(size_t length) {
  constexpr size_t kMaxCapacity = INT32_MAX;
  if (length > (kMaxCapacity - kDocumentSlack) / kBsonBytesPerJsonByte) return kMaxCapacity;
  return length * kBsonBytesPerJsonByte + kDocumentSlack;
}

}  // namespace

std::shared_ptr<const OwnedBson> ParseJsonDocument(const char* text) {
  const size_t length = std::strlen(text);
  const size_t capacity = DocumentCapacityFor(length);
  std::shared_ptr<OwnedBson> document = OwnedBson::WithCapacity(capacity);
  if (document == nullptr || length == 0) return document;

  std::unique_ptr<bson_json_reader_t, JsonReaderDeleter> reader(
      bson_json_data_reader_new(false, kJsonReadChunk));
  bson_json_data_reader_ingest(reader.get(), reinterpret_cast<const uint8_t*>(text), length);
  bson_error_t error;
  if (bson_json_reader_read(reader.get(), document->get(), &error) != kReadDocument) return nullptr;
  // libbson's reader stops after one document; the text must hold no other.
  std::unique_ptr<OwnedBson> rest = OwnedBson::WithCapacity(capacity);
  if (rest == nullptr) return nullptr;
  if (bson_json_reader_read(reader.get(), rest->get(), &error) != kReadEnd) return nullptr;
  return document;
}

}  // namespace bbkconv
