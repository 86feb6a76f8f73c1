// ParallelGzipStream: the parallel encoder's member (container/
// parallel_deflate.h) made while its input is still being produced. Every
// block but the first needs only its own bytes and the 32 KiB before it, so
// it is deflated on a worker once the bytes after it begin; the first block,
// whose leading bytes a producer may still rewrite (a document's size
// words), and whatever was not appended are deflated at Finish, from the
// finished input. The bytes are those of ParallelGzipCompress for the same
// input, whatever was appended and whatever the thread count.
#ifndef BBKCONV_CONTAINER_PARALLEL_GZIP_STREAM_H_
#define BBKCONV_CONTAINER_PARALLEL_GZIP_STREAM_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "container/parallel_deflate.h"

namespace bbkconv {

class ParallelGzipStream {
 public:
  // deflate's whole window: the input a block is primed with.
  static constexpr uint32_t kWindowSize = 32 * 1024;
  // The leading input bytes that Finish's input may hold changed from those
  // appended: the first block's, short of the second block's window.
  static constexpr uint32_t kRewritableLength = kParallelBlockSize - kWindowSize;

  // A member at a zlib level (REQUIRES: IsCompressionLevel(level)) deflated
  // on ParallelThreadCount(threads, length) threads at most: while input is
  // appended, workers (one a block passed, up to that many) deflate, and at
  // Finish the caller takes its share unless as many workers run already.
  // Starts no thread and allocates nothing yet.
  ParallelGzipStream(int level, int threads);
  // Stops and joins the workers; the member is dropped unless finished.
  ~ParallelGzipStream();
  ParallelGzipStream(const ParallelGzipStream&) = delete;
  ParallelGzipStream& operator=(const ParallelGzipStream&) = delete;

  // Copies the next n bytes of the input and hands each block that they
  // complete, but the first, to a worker. On one thread, copies nothing:
  // Finish does all. Returns false for want of memory, after which Finish
  // fails so.
  bool Append(const uint8_t* bytes, size_t n);
  // The number of bytes appended so far.
  uint64_t appended() const { return appended_; }

  // Makes the member of input, length bytes (none is allowed), into output
  // as ParallelGzipCompress does: on success *capacity becomes the member's
  // length; a member that does not fit leaves *capacity unchanged, as does
  // a want of memory (then *out_of_memory, when given, true). The workers
  // have ended when it returns. Call it once. REQUIRES: the bytes appended
  // are input's first appended() bytes, except perhaps within its first
  // kRewritableLength; appended() <= length; input stays put during the call.
  bool Finish(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t* capacity,
              bool* out_of_memory = nullptr);

 private:
  struct Block;

  // Hands the full block being copied to the workers (not the first: only
  // its window is kept) and begins the next with its window. Throws
  // std::bad_alloc.
  void PassFilledBlock();
  // Makes block the one of index and queues it for the workers. Throws
  // std::bad_alloc.
  void Queue(size_t index, std::unique_ptr<Block> block);
  // Queues, as views of input, the blocks that have no copy. False for want
  // of memory.
  bool QueueFromInput(const uint8_t* input, uint32_t length);
  // Starts workers until wanted run, unless one could not be started.
  void StartWorkers(size_t wanted);
  // Deflates queued blocks until the queue is closed and empty, or stopped.
  void Work() noexcept;
  Block* TakeBlock();
  void JoinWorkers();
  void StopWorkers();
  // Joins the deflated blocks into output, as Finish describes.
  bool PutMember(uint32_t length, uint8_t* output, uint32_t* capacity, bool* out_of_memory) const;

  const int level_;
  const int thread_limit_;
  uint64_t appended_ = 0;
  // The block being copied: its window, then its bytes so far.
  std::vector<uint8_t> filling_;
  uint32_t filling_index_ = 0;
  uint32_t filling_window_ = 0;  // the window's bytes, 0 for the first block
  uint32_t filling_fill_ = 0;    // the block's bytes so far
  bool failed_ = false;

  std::vector<std::unique_ptr<Block>> blocks_;  // every block queued, by index
  std::vector<std::thread> workers_;
  bool cannot_start_ = false;  // a worker failed to start; start no more

  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Block*> queue_;  // guarded by mutex_
  size_t next_ = 0;            // guarded by mutex_: the next of queue_ to take
  bool closed_ = false;        // guarded by mutex_: nothing more is queued
  bool stopped_ = false;       // guarded by mutex_: take nothing more
  std::atomic<bool> lacked_memory_{false};
};

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_PARALLEL_GZIP_STREAM_H_
