// Turns a finished stream document into the bytes a file stores.
#ifndef BBKCONV_WRITING_STREAM_COMPRESSOR_H_
#define BBKCONV_WRITING_STREAM_COMPRESSOR_H_

#include <bson/bson.h>

#include <cstdint>
#include <memory>

namespace bbkconv {

struct CompressedStream {
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t stored_length = 0;  // bytes of the gzip member
  uint32_t decoded_size = 0;   // bytes of the BSON document
};

// Compresses document into a buffer of the larger of its size and 1024
// bytes. Fails with a log line: "Stream document too large! " + size when
// the document exceeds what readers accept, "Memory not enough!" when the
// buffer cannot be had, "Failed compress data!" when the member does not fit
// the buffer or the compressor fails.
bool CompressStreamDocument(const bson_t* document, CompressedStream* out);

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_STREAM_COMPRESSOR_H_
