/*
 * Puts ParallelGzipStream to use for input that is already complete: nothing is appended, so
 * Finish deflates each block from the input itself.
 */
#include "container/parallel_deflate.h"

#include <algorithm>
#include <cstddef>
#include <thread>

#include "container/parallel_gzip_stream.h"

namespace bbkconv {

int ParallelThreadCount(int threads, uint32_t length) {
  const size_t block_count = std::max<size_t>(
      1, (static_cast<size_t>(length) + kParallelBlockSize - 1) / kParallelBlockSize);
  int count = threads;
  if (count <= 0) {
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    count = std::min(std::max(cores, 1), kMaxDefaultThreads);
  }
  // 600 KiB makes 3 blocks, so 8 threads become 3.
  return static_cast<int>(std::min<size_t>(static_cast<size_t>(count), block_count));
}

bool ParallelGzipCompress(const uint8_t* input, uint32_t length, int level, int threads,
                          uint8_t* output, uint32_t* capacity, bool* out_of_memory) {
  ParallelGzipStream stream(level, threads);
  return stream.Finish(input, length, output, capacity, out_of_memory);
}

}  // namespace bbkconv
