// The choice of encoder for the gzip member of a stream a writer stores:
// zlib (the legacy bytes), libdeflate, or zlib on several threads.
#ifndef BBKCONV_CONTAINER_COMPRESSION_H_
#define BBKCONV_CONTAINER_COMPRESSION_H_

#include <cstdint>

#include "container/gzip_codec.h"

namespace bbkconv {

enum class Compressor {
  kZlib,        // GzipCompressAtLevel: the bytes of every legacy writer
  kLibdeflate,  // LibdeflateGzipCompress (container/libdeflate_deflate.h)
  kParallel,    // ParallelGzipCompress (container/parallel_deflate.h)
};

struct Compression {
  Compressor compressor = Compressor::kZlib;
  int level = kDefaultCompressionLevel;  // IsCompressionLevel(level)
  int threads = 0;                       // kParallel only; 0: ParallelThreadCount's default
};

// Compresses length bytes of input into one gzip member with the chosen
// encoder, as GzipCompressAtLevel does (the same contract, a length of 0
// failing with each encoder). REQUIRES: IsCompressionLevel(choice.level).
bool CompressMember(const Compression& choice, const uint8_t* input, uint32_t length,
                    uint8_t* output, uint32_t* capacity, bool* out_of_memory = nullptr);

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_COMPRESSION_H_
