/*
 * Turns JSON text into BSON bytes and opens an accessor over such bytes, throwing on failure so
 * that a test stops at its broken input instead of reading on.
 */
#include "tests/reading/reading_test_util.h"

#include <bson/bson.h>

#include <stdexcept>

namespace bbkconv_test {

std::vector<uint8_t> BsonFromJson(const std::string& json) {
  bson_error_t error;
  bson_t* document = bson_new_from_json(reinterpret_cast<const uint8_t*>(json.data()),
                                        static_cast<ssize_t>(json.size()), &error);
  if (document == nullptr) throw std::runtime_error(std::string("bad test JSON: ") + error.message);
  const uint8_t* data = bson_get_data(document);
  // Copied before bson_destroy, which frees the buffer that data points into.
  std::vector<uint8_t> bytes(data, data + document->len);
  bson_destroy(document);
  return bytes;
}

std::unique_ptr<CBson> AccessorOver(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<CBson> accessor(CreateBson());
  if (accessor == nullptr || !accessor->LoadBuffer(bytes.data(), 0)) {
    throw std::runtime_error("test document did not load");
  }
  return accessor;
}

}  // namespace bbkconv_test
