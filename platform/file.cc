#include "platform/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/file_faults.h"

namespace bbkconv {

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    stream_ = std::exchange(other.stream_, nullptr);
  }
  return *this;
}

bool File::OpenTruncated(const char* path) {
  Close();
  if (InjectedFailure(FileOperation::kOpen)) return false;
  stream_ = std::fopen(path, "w+b");
  return stream_ != nullptr;
}

bool File::OpenForReading(const char* path) {
  Close();
  if (InjectedFailure(FileOperation::kOpen)) return false;
  stream_ = std::fopen(path, "rb");
  return stream_ != nullptr;
}

bool File::AdoptDescriptor(int fd) {
  Close();
  const int flags = fcntl(fd, F_GETFL);
  stream_ = flags < 0 ? nullptr : fdopen(fd, (flags & O_ACCMODE) == O_RDWR ? "w+b" : "wb");
  if (stream_ == nullptr) close(fd);
  return stream_ != nullptr;
}

bool File::SeekToStart() {
  if (stream_ == nullptr || InjectedFailure(FileOperation::kSeek)) return false;
  return std::fseek(stream_, 0, SEEK_SET) == 0;
}

int64_t File::Length() {
  if (stream_ == nullptr || InjectedFailure(FileOperation::kSeek)) return -1;
  if (fseeko(stream_, 0, SEEK_END) != 0) return -1;
  const off_t length = ftello(stream_);
  if (length < 0 || !SeekToStart()) return -1;
  return static_cast<int64_t>(length);
}

size_t File::ReadAll(void* data, size_t size) {
  if (stream_ == nullptr || InjectedFailure(FileOperation::kRead)) return 0;
  auto* bytes = static_cast<uint8_t*>(data);
  size_t read = 0;
  while (read < size) {
    const size_t n = std::fread(bytes + read, 1, size - read, stream_);
    if (n == 0) break;
    read += n;
  }
  return read;
}

size_t File::WriteAll(const void* data, size_t size) {
  if (stream_ == nullptr || InjectedFailure(FileOperation::kWrite)) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // A full disk stores what fits and no more.
  const size_t storable = InjectedWriteLimit(size);
  size_t written = 0;
  while (written < storable) {
    const size_t n = std::fwrite(bytes + written, 1, storable - written, stream_);
    if (n == 0) break;
    written += n;
  }
  return written;
}

bool File::WriteZeros(size_t count) {
  static const uint8_t kZeros[512] = {};
  while (count > 0) {
    const size_t chunk = std::min(count, sizeof(kZeros));
    if (WriteAll(kZeros, chunk) != chunk) return false;
    count -= chunk;
  }
  return true;
}

bool File::Truncate() {
  if (stream_ == nullptr || InjectedFailure(FileOperation::kTruncate)) return false;
  // The seek first hands buffered writes to the file and drops read-ahead.
  return std::fseek(stream_, 0, SEEK_SET) == 0 && ftruncate(fileno(stream_), 0) == 0;
}

bool File::TruncateAtPosition() {
  if (stream_ == nullptr || InjectedFailure(FileOperation::kTruncate)) return false;
  if (std::fflush(stream_) != 0) return false;
  const off_t position = ftello(stream_);
  return position >= 0 && ftruncate(fileno(stream_), position) == 0;
}

bool File::Flush() {
  if (stream_ == nullptr || InjectedFailure(FileOperation::kFlush)) return false;
  return std::fflush(stream_) == 0;
}

bool File::Sync() {
  if (!Flush() || InjectedFailure(FileOperation::kSync)) return false;
  return fsync(fileno(stream_)) == 0;
}

bool File::Close() {
  if (stream_ == nullptr) return true;
  // A close that fails still releases the stream.
  const bool injected = InjectedFailure(FileOperation::kClose);
  const bool ok = std::fclose(stream_) == 0 && !injected;
  stream_ = nullptr;
  return ok;
}

}  // namespace bbkconv
