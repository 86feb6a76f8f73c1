#include "container/parallel_gzip_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/le_coding.h"

namespace bbkconv {
namespace {

constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;
constexpr uint32_t kHeaderLength = 10;
constexpr uint32_t kTrailerLength = 8;
// Beyond deflateBound: the empty stored block a sync flush appends.
constexpr size_t kFlushRoom = 16;
static_assert(kParallelBlockSize > ParallelGzipStream::kWindowSize,
              "the second block's window lies within the first block");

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

// zlib's extra flags: 2 for its slowest level, 4 for its fastest.
uint8_t ExtraFlags(int level) {
  if (level == 9) return 2;
  return level >= 0 && level < 2 ? 4 : 0;
}

void PutHeader(int level, uint8_t* out) {
  const uint8_t header[kHeaderLength] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, ExtraFlags(level), 3};
  std::memcpy(out, header, kHeaderLength);
}

size_t BlockCount(uint32_t length) {
  return std::max<size_t>(
      1, (static_cast<size_t>(length) + kParallelBlockSize - 1) / kParallelBlockSize);
}

}  // namespace

// One block's input (a copy of its window and bytes, or a view into
// Finish's input) and, once deflated, its output.
struct ParallelGzipStream::Block {
  std::vector<uint8_t> copy;
  const uint8_t* window = nullptr;  // the primed bytes, then the block's own
  uint32_t primed = 0;
  uint32_t size = 0;
  bool last = false;
  std::vector<uint8_t> deflated;
  uLong crc = 0;
  bool done = false;
};

namespace {

// Deflates block into scratch, primed with the input before it so that the
// joined blocks decode as one stream, and keeps the output in the block.
// One scratch per thread spares each block the first touch of a buffer of
// its input's size. Throws std::bad_alloc for want of memory.
template <typename Block>
bool DeflateBlock(z_stream* stream, std::vector<uint8_t>* scratch, Block* block) {
  const uint8_t* bytes = block->window + block->primed;
  if (deflateReset(stream) != Z_OK) return false;
  if (block->primed > 0 && deflateSetDictionary(stream, block->window, block->primed) != Z_OK) {
    return false;
  }
  std::vector<uint8_t>& out = *scratch;
  const size_t bound = deflateBound(stream, block->size) + kFlushRoom;
  if (out.size() < bound) out.resize(bound);
  stream->next_in = const_cast<Bytef*>(bytes);
  stream->avail_in = block->size;
  stream->next_out = out.data();
  stream->avail_out = static_cast<uInt>(out.size());
  const int flush = block->last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    const int result = deflate(stream, flush);
    if (result == Z_STREAM_ERROR) return false;
    // A sync flush is complete once deflate leaves output room unused.
    if (block->last ? result == Z_STREAM_END : stream->avail_in == 0 && stream->avail_out > 0) {
      break;
    }
    const size_t used = out.size() - stream->avail_out;
    out.resize(out.size() * 2);
    stream->next_out = out.data() + used;
    stream->avail_out = static_cast<uInt>(out.size() - used);
  }
  block->deflated.assign(out.begin(), out.end() - stream->avail_out);
  block->crc = crc32(0, bytes, block->size);
  return true;
}

}  // namespace

ParallelGzipStream::ParallelGzipStream(int level, int threads)
    : level_(level), thread_limit_(ParallelThreadCount(threads, UINT32_MAX)) {}

ParallelGzipStream::~ParallelGzipStream() { StopWorkers(); }

bool ParallelGzipStream::Append(const uint8_t* bytes, size_t n) {
  if (failed_) return false;
  appended_ += n;
  // One thread deflates nothing before Finish, which reads its input.
  if (thread_limit_ <= 1) return true;
  try {
    if (filling_.empty()) filling_.resize(kParallelBlockSize);
    while (n > 0) {
      // A full block is passed on only once bytes follow it: the last block
      // ends the member, so it waits for Finish.
      if (filling_fill_ == kParallelBlockSize) PassFilledBlock();
      const size_t take = std::min<size_t>(n, kParallelBlockSize - filling_fill_);
      std::memcpy(filling_.data() + filling_window_ + filling_fill_, bytes, take);
      filling_fill_ += static_cast<uint32_t>(take);
      bytes += take;
      n -= take;
    }
  } catch (const std::bad_alloc&) {
    failed_ = true;
    return false;
  }
  return true;
}

void ParallelGzipStream::PassFilledBlock() {
  std::vector<uint8_t> next(kWindowSize + kParallelBlockSize);
  std::memcpy(next.data(), filling_.data() + filling_window_ + kParallelBlockSize - kWindowSize,
              kWindowSize);
  // The first block is deflated from Finish's input, whose leading bytes may
  // differ from those appended; only its window is kept, in next.
  if (filling_index_ > 0) {
    auto block = std::make_unique<Block>();
    block->copy = std::move(filling_);
    block->window = block->copy.data();
    block->primed = filling_window_;
    block->size = kParallelBlockSize;
    Queue(filling_index_, std::move(block));
    // The caller is busy producing the input: every thread deflating is a worker.
    StartWorkers(std::min<size_t>(static_cast<size_t>(thread_limit_), blocks_.size() - 1));
  }
  filling_ = std::move(next);
  ++filling_index_;
  filling_window_ = kWindowSize;
  filling_fill_ = 0;
}

void ParallelGzipStream::Queue(size_t index, std::unique_ptr<Block> block) {
  Block* queued = block.get();
  if (blocks_.size() <= index) blocks_.resize(index + 1);
  blocks_[index] = std::move(block);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(queued);
  }
  ready_.notify_one();
}

void ParallelGzipStream::StartWorkers(size_t wanted) {
  while (!cannot_start_ && workers_.size() < wanted) {
    try {
      workers_.emplace_back(&ParallelGzipStream::Work, this);
    } catch (const std::system_error&) {
      cannot_start_ = true;
    } catch (const std::bad_alloc&) {
      cannot_start_ = true;
    }
  }
}

ParallelGzipStream::Block* ParallelGzipStream::TakeBlock() {
  std::unique_lock<std::mutex> lock(mutex_);
  ready_.wait(lock, [this] { return stopped_ || closed_ || next_ < queue_.size(); });
  if (stopped_ || next_ == queue_.size()) return nullptr;
  return queue_[next_++];
}

void ParallelGzipStream::Work() noexcept {
  // A worker without a compressor leaves its blocks to the others.
  RawDeflater deflater(level_);
  if (deflater.init_result() != Z_OK) {
    if (deflater.init_result() == Z_MEM_ERROR) lacked_memory_.store(true);
    return;
  }
  std::vector<uint8_t> scratch;
  for (Block* block = TakeBlock(); block != nullptr; block = TakeBlock()) {
    try {
      block->done = DeflateBlock(deflater.stream(), &scratch, block);
    } catch (const std::bad_alloc&) {
      lacked_memory_.store(true);
    }
    block->copy = std::vector<uint8_t>();
  }
}

void ParallelGzipStream::JoinWorkers() {
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void ParallelGzipStream::StopWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  ready_.notify_all();
  JoinWorkers();
}

bool ParallelGzipStream::QueueFromInput(const uint8_t* input, uint32_t length) {
  const size_t count = BlockCount(length);
  try {
    for (size_t i = 0; i < count; ++i) {
      if (i > 0 && i < filling_index_) continue;  // deflated from its copy
      auto block = std::make_unique<Block>();
      const uint32_t begin = static_cast<uint32_t>(i * kParallelBlockSize);
      block->primed = std::min(begin, kWindowSize);
      block->window = input + begin - block->primed;
      block->size = std::min(kParallelBlockSize, length - begin);
      block->last = i + 1 == count;
      Queue(i, std::move(block));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool ParallelGzipStream::Finish(const uint8_t* input, uint32_t length, uint8_t* output,
                                uint32_t* capacity, bool* out_of_memory) {
  bool ignored = false;
  bool& lacked = out_of_memory != nullptr ? *out_of_memory : ignored;
  lacked = false;
  if (appended_ > length) {
    StopWorkers();
    return false;
  }
  if (failed_ || !QueueFromInput(input, length)) {
    StopWorkers();
    lacked = true;
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
  // The caller is one of the threads unless enough workers run already.
  const size_t threads = static_cast<size_t>(ParallelThreadCount(thread_limit_, length));
  StartWorkers(threads - 1);
  if (workers_.size() < threads) Work();
  JoinWorkers();
  return PutMember(length, output, capacity, &lacked);
}

bool ParallelGzipStream::PutMember(uint32_t length, uint8_t* output, uint32_t* capacity,
                                   bool* out_of_memory) const {
  uint64_t total = kHeaderLength + kTrailerLength;
  for (const std::unique_ptr<Block>& block : blocks_) {
    if (!block->done) {
      *out_of_memory = lacked_memory_.load();
      return false;
    }
    total += block->deflated.size();
  }
  if (total > *capacity) return false;
  PutHeader(level_, output);
  uint8_t* out = output + kHeaderLength;
  uLong crc = blocks_[0]->crc;
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const Block& block = *blocks_[i];
    std::memcpy(out, block.deflated.data(), block.deflated.size());
    out += block.deflated.size();
    if (i > 0) crc = crc32_combine(crc, block.crc, static_cast<z_off_t>(block.size));
  }
  EncodeFixed32(out, static_cast<uint32_t>(crc));
  EncodeFixed32(out + 4, length);
  *capacity = static_cast<uint32_t>(total);
  return true;
}

}  // namespace bbkconv
