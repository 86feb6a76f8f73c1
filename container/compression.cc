/*
 * Hands a stream to the encoder its writer chose, passing the caller's buffer, capacity and result
 * through unchanged.
 */
#include "container/compression.h"

#include "container/libdeflate_deflate.h"
#include "container/parallel_deflate.h"

namespace bbkconv {

bool CompressMember(const Compression& choice, const uint8_t* input, uint32_t length,
                    uint8_t* output, uint32_t* capacity, bool* out_of_memory) {
  // Cleared before the early return, so that a failure on empty input is not taken for a lack of
  // memory.
  if (out_of_memory != nullptr) *out_of_memory = false;
  if (input == nullptr || length == 0) return false;
  switch (choice.compressor) {
    case Compressor::kLibdeflate:
      return LibdeflateGzipCompress(input, length, choice.level, output, capacity, out_of_memory);
    case Compressor::kParallel:
      return ParallelGzipCompress(input, length, choice.level, choice.threads, output, capacity,
                                  out_of_memory);
    default:
      return GzipCompressAtLevel(input, length, choice.level, output, capacity, out_of_memory);
  }
}

}  // namespace bbkconv
