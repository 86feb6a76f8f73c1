// The parallel stream encoder: one standard gzip member whose deflate data
// is made block by block on worker threads.
//
// member := header block* last_block trailer
//   header:     1F 8B 08, flags 0, mtime 0, xfl as zlib sets it, os 3
//   block:      raw deflate of kParallelBlockSize input bytes, primed with
//               the 32 KiB of input before it, ended by a sync flush
//   last_block: raw deflate of the rest (perhaps none), ended by finish
//   trailer:    CRC-32 of the input (the blocks' CRCs combined), length
//               mod 2^32, each uint32le
#ifndef BBKCONV_CONTAINER_PARALLEL_DEFLATE_H_
#define BBKCONV_CONTAINER_PARALLEL_DEFLATE_H_

#include <cstdint>

namespace bbkconv {

// Input bytes per block: large enough that a block's priming and flush
// cost little of the ratio, small enough that a day spreads over threads.
constexpr uint32_t kParallelBlockSize = 256 * 1024;
// The threads of a thread count of 0: the machine's cores, at most this.
constexpr int kMaxDefaultThreads = 8;

// The threads a call with threads workers uses: threads when positive, else
// the machine's cores capped at kMaxDefaultThreads; never more than there
// are blocks.
int ParallelThreadCount(int threads, uint32_t length);

// Compresses length bytes of input (none is allowed) into one gzip member
// in output, which holds *capacity bytes, at a zlib level (REQUIRES:
// IsCompressionLevel(level)), with ParallelThreadCount(threads, length)
// threads, the calling one among them. The threads are the call's own and
// have ended when it returns; a worker that cannot be started leaves its
// blocks to the others. On success *capacity becomes the number of bytes
// produced. Fails, leaving *capacity unchanged, when the member does not
// fit the capacity, or for want of memory (out_of_memory, when given, then
// true). Logs nothing. Any thread.
bool ParallelGzipCompress(const uint8_t* input, uint32_t length, int level, int threads,
                          uint8_t* output, uint32_t* capacity, bool* out_of_memory = nullptr);

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_PARALLEL_DEFLATE_H_
