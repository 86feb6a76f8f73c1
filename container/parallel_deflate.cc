#include "container/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/le_coding.h"

namespace bbkconv {
namespace {

constexpr uint32_t kDictionarySize = 32 * 1024;  // deflate's whole window
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;
constexpr uint32_t kHeaderLength = 10;
constexpr uint32_t kTrailerLength = 8;
// Beyond deflateBound: the empty stored block a sync flush appends.
constexpr size_t kFlushRoom = 16;

struct Block {
  std::vector<uint8_t> deflated;
  uLong crc = 0;
  bool done = false;
};

struct Job {
  const uint8_t* input;
  uint32_t length;
  int level;
  size_t block_count;
};

// Ends the raw compressor on every path.
class RawDeflater {
 public:
  explicit RawDeflater(int level) {
    init_result_ =
        deflateInit2(&stream_, level, Z_DEFLATED, kRawWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
  }
  ~RawDeflater() {
    if (init_result_ == Z_OK) deflateEnd(&stream_);
  }
  RawDeflater(const RawDeflater&) = delete;
  RawDeflater& operator=(const RawDeflater&) = delete;

  int init_result() const { return init_result_; }
  z_stream* stream() { return &stream_; }

 private:
  z_stream stream_{};
  int init_result_ = Z_OK;
};

// Deflates block index, primed with the input before it so that the joined
// blocks decode as one stream. Throws std::bad_alloc for want of memory.
bool DeflateBlock(const Job& job, size_t index, z_stream* stream, Block* block) {
  const uint32_t begin = static_cast<uint32_t>(index * kParallelBlockSize);
  const uint32_t size = std::min(kParallelBlockSize, job.length - begin);
  const bool last = index + 1 == job.block_count;
  if (deflateReset(stream) != Z_OK) return false;
  if (begin > 0) {
    const uint32_t primed = std::min(begin, kDictionarySize);
    if (deflateSetDictionary(stream, job.input + begin - primed, primed) != Z_OK) return false;
  }
  std::vector<uint8_t>& out = block->deflated;
  out.resize(deflateBound(stream, size) + kFlushRoom);
  stream->next_in = const_cast<Bytef*>(job.input + begin);
  stream->avail_in = size;
  stream->next_out = out.data();
  stream->avail_out = static_cast<uInt>(out.size());
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    const int result = deflate(stream, flush);
    if (result == Z_STREAM_ERROR) return false;
    // A sync flush is complete once deflate leaves output room unused.
    if (last ? result == Z_STREAM_END : stream->avail_in == 0 && stream->avail_out > 0) break;
    const size_t used = out.size() - stream->avail_out;
    out.resize(out.size() * 2);
    stream->next_out = out.data() + used;
    stream->avail_out = static_cast<uInt>(out.size() - used);
  }
  out.resize(out.size() - stream->avail_out);
  block->crc = crc32(0, job.input + begin, size);
  return true;
}

// Takes blocks from next until none is left. A worker without a compressor
// leaves its blocks to the others.
void Work(const Job& job, std::atomic<size_t>* next, std::vector<Block>* blocks,
          std::atomic<bool>* lacked_memory) noexcept {
  RawDeflater deflater(job.level);
  if (deflater.init_result() != Z_OK) {
    if (deflater.init_result() == Z_MEM_ERROR) lacked_memory->store(true);
    return;
  }
  for (size_t i = next->fetch_add(1); i < job.block_count; i = next->fetch_add(1)) {
    try {
      (*blocks)[i].done = DeflateBlock(job, i, deflater.stream(), &(*blocks)[i]);
    } catch (const std::bad_alloc&) {
      lacked_memory->store(true);
    }
  }
}

// Runs Work on thread_count threads, this one among them, and joins them.
void RunWorkers(const Job& job, int thread_count, std::vector<Block>* blocks,
                std::atomic<bool>* lacked_memory) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int i = 1; i < thread_count; ++i) {
    try {
      workers.emplace_back(Work, std::cref(job), &next, blocks, lacked_memory);
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  Work(job, &next, blocks, lacked_memory);
  for (std::thread& worker : workers) worker.join();
}

// zlib's extra flags: 2 for its slowest level, 4 for its fastest.
uint8_t ExtraFlags(int level) {
  if (level == 9) return 2;
  return level >= 0 && level < 2 ? 4 : 0;
}

void PutHeader(int level, uint8_t* out) {
  const uint8_t header[kHeaderLength] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, ExtraFlags(level), 3};
  std::memcpy(out, header, kHeaderLength);
}

}  // namespace

int ParallelThreadCount(int threads, uint32_t length) {
  const size_t block_count = std::max<size_t>(
      1, (static_cast<size_t>(length) + kParallelBlockSize - 1) / kParallelBlockSize);
  int count = threads;
  if (count <= 0) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    count = std::min(std::max(cores, 1), kMaxDefaultThreads);
  }
  return static_cast<int>(std::min<size_t>(static_cast<size_t>(count), block_count));
}

bool ParallelGzipCompress(const uint8_t* input, uint32_t length, int level, int threads,
                          uint8_t* output, uint32_t* capacity, bool* out_of_memory) {
  bool ignored = false;
  bool& lacked = out_of_memory != nullptr ? *out_of_memory : ignored;
  lacked = false;
  const Job job{input, length, level,
                std::max<size_t>(1, (static_cast<size_t>(length) + kParallelBlockSize - 1) /
                                        kParallelBlockSize)};
  std::vector<Block> blocks;
  std::atomic<bool> lacked_memory{false};
  try {
    blocks.resize(job.block_count);
  } catch (const std::bad_alloc&) {
    lacked = true;
    return false;
  }
  RunWorkers(job, ParallelThreadCount(threads, length), &blocks, &lacked_memory);
  uint64_t total = kHeaderLength + kTrailerLength;
  for (const Block& block : blocks) {
    if (!block.done) {
      lacked = lacked_memory.load();
      return false;
    }
    total += block.deflated.size();
  }
  if (total > *capacity) return false;
  PutHeader(level, output);
  uint8_t* out = output + kHeaderLength;
  uLong crc = blocks[0].crc;
  for (size_t i = 0; i < blocks.size(); ++i) {
    std::memcpy(out, blocks[i].deflated.data(), blocks[i].deflated.size());
    out += blocks[i].deflated.size();
    if (i > 0) {
      const uint32_t size =
          std::min(kParallelBlockSize, length - static_cast<uint32_t>(i) * kParallelBlockSize);
      crc = crc32_combine(crc, blocks[i].crc, static_cast<z_off_t>(size));
    }
  }
  EncodeFixed32(out, static_cast<uint32_t>(crc));
  EncodeFixed32(out + 4, length);
  *capacity = static_cast<uint32_t>(total);
  return true;
}

}  // namespace bbkconv
