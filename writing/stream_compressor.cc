#include "writing/stream_compressor.h"

#include <algorithm>
#include <new>

#include "container/file_format.h"
#include "container/gzip_codec.h"
#include "platform/log_line.h"

namespace bbkconv {
namespace {

constexpr char kDocumentTooLarge[] = "Stream document too large! ";
constexpr char kMemoryNotEnough[] = "Memory not enough!";
constexpr char kFailedCompress[] = "Failed compress data!";
constexpr uint32_t kMinimumOutputCapacity = 1024;

}  // namespace

bool CompressStreamDocument(const bson_t* document, CompressedStream* out) {
  if (document == nullptr) {
    LogLine(kMemoryNotEnough);
    return false;
  }
  const uint32_t size = document->len;
  if (size > kMaxStreamDocumentSize) {
    LogLine(kDocumentTooLarge, size);
    return false;
  }
  uint32_t capacity = std::max(size, kMinimumOutputCapacity);
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[capacity]);
  if (bytes == nullptr) {
    LogLine(kMemoryNotEnough);
    return false;
  }
  bool out_of_memory = false;
  if (!GzipCompress(bson_get_data(document), size, bytes.get(), &capacity, &out_of_memory)) {
    LogLine(out_of_memory ? kMemoryNotEnough : kFailedCompress);
    return false;
  }
  out->bytes = std::move(bytes);
  out->stored_length = capacity;
  out->decoded_size = size;
  return true;
}

}  // namespace bbkconv
