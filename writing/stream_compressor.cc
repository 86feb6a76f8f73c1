#include "writing/stream_compressor.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "container/file_format.h"
#include "container/parallel_gzip_stream.h"
#include "platform/log_line.h"

namespace bbkconv {
namespace {

constexpr char kDocumentTooLarge[] = "Stream document too large! ";
constexpr char kMemoryNotEnough[] = "Memory not enough!";
constexpr char kFailedCompress[] = "Failed compress data!";
constexpr uint32_t kMinimumOutputCapacity = 1024;

// The legacy writers give the member the document's size (at least 1024
// bytes) and fail when it needs more; that stays so at the default level.
// Another level may be 0, which stores the document and adds a few bytes per
// block, so it gets room for that.
// The other encoders, whose bytes differ, get the same room.
uint32_t OutputCapacity(uint32_t size, const Compression& choice) {
  if (choice.compressor == Compressor::kZlib && choice.level == kDefaultCompressionLevel) {
    return std::max(size, kMinimumOutputCapacity);
  }
  return size + size / 16 + kMinimumOutputCapacity;
}
static_assert(uint64_t{kMaxStreamDocumentSize} * 17 / 16 + kMinimumOutputCapacity <= UINT32_MAX,
              "the capacity of the largest document fits 32 bits");

}  // namespace

bool CompressStreamDocument(const bson_t* document, CompressedStream* out) {
  return CompressStreamDocumentAtLevel(document, kDefaultCompressionLevel, out);
}

bool CompressStreamDocumentAtLevel(const bson_t* document, int level, CompressedStream* out,
                                   CompressFailure* failure) {
  Compression choice;
  choice.level = level;
  return CompressStreamDocumentWith(document, choice, out, failure);
}

bool CompressStreamDocumentWith(const bson_t* document, const Compression& choice,
                                CompressedStream* out, CompressFailure* failure,
                                ParallelGzipStream* fed) {
  CompressFailure ignored;
  CompressFailure& why = failure != nullptr ? *failure : ignored;
  why = CompressFailure::kNone;
  if (document == nullptr) {
    LogLine(kMemoryNotEnough);
    why = CompressFailure::kOutOfMemory;
    return false;
  }
  const uint32_t size = document->len;
  if (size > kMaxStreamDocumentSize) {
    LogLine(kDocumentTooLarge, size);
    why = CompressFailure::kDocumentTooLarge;
    return false;
  }
  uint32_t capacity = OutputCapacity(size, choice);
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[capacity]);
  if (bytes == nullptr) {
    LogLine(kMemoryNotEnough);
    why = CompressFailure::kOutOfMemory;
    return false;
  }
  bool out_of_memory = false;
  const uint8_t* data = bson_get_data(document);
  const bool compressed =
      fed != nullptr ? fed->Finish(data, size, bytes.get(), &capacity, &out_of_memory)
                     : CompressMember(choice, data, size, bytes.get(), &capacity, &out_of_memory);
  if (!compressed) {
    LogLine(out_of_memory ? kMemoryNotEnough : kFailedCompress);
    why = out_of_memory ? CompressFailure::kOutOfMemory : CompressFailure::kCompressor;
    return false;
  }
  out->bytes = std::move(bytes);
  out->stored_length = capacity;
  out->decoded_size = size;
  return true;
}

}  // namespace bbkconv
