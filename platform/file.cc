/*
 * Owns one stdio stream and passes the work on to the bbkconv_io functions. A null stream marks a
 * closed file and is checked before the stream is used. Opening, adopting or moving in another
 * stream closes the current one first.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/file_calls.h"

namespace bbkconv {

// Without the self-check, Close would release the very stream about to be taken. The exchange
// leaves other closed, so its destructor cannot close the stream again.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    stream_ = std::exchange(other.stream_, nullptr);
  }
  return *this;
}

bool File::OpenTruncated(const char* path) {
  Close();
  stream_ = bbkconv_io_open_stream(path, "w+b");
  return stream_ != nullptr;
}

bool File::OpenForReading(const char* path) {
  Close();
  stream_ = bbkconv_io_open_stream(path, "rb");
  return stream_ != nullptr;
}

bool File::AdoptDescriptor(int fd) {
  Close();
  const int flags = fcntl(fd, F_GETFL);
  // The mode has to suit the descriptor's access, so the flags choose it. Despite the w, fdopen
  // does not truncate.
  stream_ = flags < 0 ? nullptr : fdopen(fd, (flags & O_ACCMODE) == O_RDWR ? "w+b" : "wb");
  if (stream_ == nullptr) close(fd);
  return stream_ != nullptr;
}

bool File::SeekToStart() {
  return stream_ != nullptr && bbkconv_io_seek(stream_, 0, SEEK_SET) == 0;
}

int64_t File::Length() {
  if (stream_ == nullptr || bbkconv_io_seek(stream_, 0, SEEK_END) != 0) return -1;
  const off_t length = ftello(stream_);
  if (length < 0 || !SeekToStart()) return -1;
  return static_cast<int64_t>(length);
}

size_t File::ReadAll(void* data, size_t size) {
  return stream_ != nullptr ? bbkconv_io_read_all(stream_, data, size) : 0;
}

size_t File::WriteAll(const void* data, size_t size) {
  return stream_ != nullptr ? bbkconv_io_write_all(stream_, data, size) : 0;
}

bool File::WriteZeros(size_t count) {
  static const uint8_t kZeros[512] = {};
  while (count > 0) {
    // 1300 zeros go out as 512, 512 and 276 bytes.
    const size_t chunk = std::min(count, sizeof(kZeros));
    if (WriteAll(kZeros, chunk) != chunk) return false;
    count -= chunk;
  }
  return true;
}

bool File::Truncate() { return stream_ != nullptr && bbkconv_io_truncate(stream_) == 0; }

bool File::TruncateAtPosition() {
  return stream_ != nullptr && bbkconv_io_cut_at_position(stream_) == 0;
}

bool File::Flush() { return stream_ != nullptr && bbkconv_io_flush(stream_) == 0; }

// fsync covers only what stdio has already handed over, hence the flush first; its null check also
// protects the second call.
bool File::Sync() { return Flush() && bbkconv_io_sync(stream_) == 0; }

bool File::Close() {
  if (stream_ == nullptr) return true;
  // A close that fails still releases the stream.
  const bool ok = bbkconv_io_close(stream_) == 0;
  stream_ = nullptr;
  return ok;
}

}  // namespace bbkconv
