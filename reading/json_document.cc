#include "reading/json_document.h"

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

}  // namespace

std::shared_ptr<const OwnedBson> ParseJsonDocument(const char* text) {
  auto document = std::make_shared<OwnedBson>();
  const size_t length = std::strlen(text);
  if (length == 0) return document;

  std::unique_ptr<bson_json_reader_t, JsonReaderDeleter> reader(
      bson_json_data_reader_new(false, kJsonReadChunk));
  bson_json_data_reader_ingest(reader.get(), reinterpret_cast<const uint8_t*>(text), length);
  bson_error_t error;
  if (bson_json_reader_read(reader.get(), document->get(), &error) != kReadDocument) return nullptr;
  // libbson's reader stops after one document; the text must hold no other.
  OwnedBson rest;
  if (bson_json_reader_read(reader.get(), rest.get(), &error) != kReadEnd) return nullptr;
  return document;
}

}  // namespace bbkconv
