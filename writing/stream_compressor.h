// Turns a finished stream document into the bytes a file stores.
#ifndef BBKCONV_WRITING_STREAM_COMPRESSOR_H_
#define BBKCONV_WRITING_STREAM_COMPRESSOR_H_

#include <bson/bson.h>

#include <cstdint>
#include <memory>

#include "container/compression.h"

namespace bbkconv {

class ParallelGzipStream;

struct CompressedStream {
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t stored_length = 0;  // bytes of the gzip member
  uint32_t decoded_size = 0;   // bytes of the BSON document
};

// Compresses document into a buffer of the larger of its size and 1024
// bytes. A null document is one that could not be built for want of memory.
// Fails with a log line: "Memory not enough!" for a null document, or when
// the buffer or the compressor's state cannot be had; "Stream document too
// large! " + size when the document exceeds what readers accept; "Failed
// compress data!" when the member does not fit the buffer or the compressor
// fails otherwise.
bool CompressStreamDocument(const bson_t* document, CompressedStream* out);

// Why CompressStreamDocumentAtLevel failed.
enum class CompressFailure { kNone, kOutOfMemory, kDocumentTooLarge, kCompressor };

// As CompressStreamDocument at a zlib level, with the same log lines; a level
// other than the default gives the member room beyond the document's size. When
// failure is given it receives the reason. REQUIRES: IsCompressionLevel(level)
// (container/gzip_codec.h).
bool CompressStreamDocumentAtLevel(const bson_t* document, int level, CompressedStream* out,
                                   CompressFailure* failure = nullptr);

// As CompressStreamDocumentAtLevel with the encoder choice names (container/
// compression.h); zlib at its default level is CompressStreamDocument. With
// fed, the parallel encoder of choice that the document's bytes were
// appended to as it was built, the member is finished by fed (the same
// bytes). REQUIRES: fed, when given, was appended no bytes but document's.
bool CompressStreamDocumentWith(const bson_t* document, const Compression& choice,
                                CompressedStream* out, CompressFailure* failure = nullptr,
                                ParallelGzipStream* fed = nullptr);

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_STREAM_COMPRESSOR_H_
