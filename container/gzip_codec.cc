#include "container/gzip_codec.h"

#include <zlib.h>

namespace bbkconv {
namespace {

constexpr int kGzipWindowBits = 31;  // 15-bit window, gzip wrapper
constexpr int kMemoryLevel = 8;

// Ends the compressor on every path.
class Deflater {
 public:
  explicit Deflater(int level) {
    init_result_ = deflateInit2(&stream_, level, Z_DEFLATED, kGzipWindowBits,
                                kMemoryLevel, Z_DEFAULT_STRATEGY);
    initialised_ = init_result_ == Z_OK;
  }
  ~Deflater() {
    if (initialised_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool initialised() const { return initialised_; }
  bool out_of_memory() const { return init_result_ == Z_MEM_ERROR; }
  z_stream* stream() { return &stream_; }
  bool End() {
    initialised_ = false;
    return deflateEnd(&stream_) == Z_OK;
  }

 private:
  z_stream stream_{};
  int init_result_ = Z_OK;
  bool initialised_ = false;
};

// Ends the decompressor on every path.
class Inflater {
 public:
  Inflater() {
    init_result_ = inflateInit2(&stream_, kGzipWindowBits);
    initialised_ = init_result_ == Z_OK;
  }
  ~Inflater() {
    if (initialised_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool initialised() const { return initialised_; }
  bool out_of_memory() const { return init_result_ == Z_MEM_ERROR; }
  z_stream* stream() { return &stream_; }
  bool End() {
    initialised_ = false;
    return inflateEnd(&stream_) == Z_OK;
  }

 private:
  z_stream stream_{};
  int init_result_ = Z_OK;
  bool initialised_ = false;
};

}  // namespace

static_assert(kDefaultCompressionLevel == Z_DEFAULT_COMPRESSION, "zlib's default level");

bool GzipCompress(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t* capacity,
                  bool* out_of_memory) {
  return GzipCompressAtLevel(input, length, kDefaultCompressionLevel, output, capacity,
                             out_of_memory);
}

bool GzipCompressAtLevel(const uint8_t* input, uint32_t length, int level, uint8_t* output,
                         uint32_t* capacity, bool* out_of_memory) {
  if (out_of_memory != nullptr) *out_of_memory = false;
  if (input == nullptr || length == 0 || output == nullptr || capacity == nullptr) return false;
  Deflater deflater(level);
  if (!deflater.initialised()) {
    // The deflate state is zlib's only allocation: deflate() itself takes none.
    if (out_of_memory != nullptr) *out_of_memory = deflater.out_of_memory();
    return false;
  }
  z_stream* stream = deflater.stream();
  stream->next_in = const_cast<Bytef*>(input);
  stream->avail_in = length;
  stream->next_out = output;
  stream->avail_out = *capacity;

  while (stream->avail_in != 0 && stream->total_out < *capacity) {
    if (deflate(stream, Z_NO_FLUSH) != Z_OK) return false;
  }
  if (stream->avail_in != 0) return false;

  for (;;) {
    const int result = deflate(stream, Z_FINISH);
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) return false;
  }
  const uLong produced = stream->total_out;
  if (!deflater.End()) return false;
  *capacity = static_cast<uint32_t>(produced);
  return true;
}

bool GzipExtract(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t* capacity,
                 bool* out_of_memory) {
  if (out_of_memory != nullptr) *out_of_memory = false;
  if ((input == nullptr && length != 0) || output == nullptr || capacity == nullptr) return false;
  Inflater inflater;
  if (!inflater.initialised()) {
    if (out_of_memory != nullptr) *out_of_memory = inflater.out_of_memory();
    return false;
  }
  z_stream* stream = inflater.stream();
  stream->next_in = const_cast<Bytef*>(input);
  stream->avail_in = length;
  stream->next_out = output;
  stream->avail_out = *capacity;

  while (stream->total_out < *capacity && stream->avail_in != 0) {
    const int result = inflate(stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) {
      // inflate() takes its window on the first output.
      if (out_of_memory != nullptr) *out_of_memory = result == Z_MEM_ERROR;
      return false;
    }
  }
  const uLong produced = stream->total_out;
  if (!inflater.End()) return false;
  *capacity = static_cast<uint32_t>(produced);
  return true;
}

}  // namespace bbkconv
