// Buffered file access for the container: one owning handle per open file.
#ifndef BBKCONV_PLATFORM_FILE_H_
#define BBKCONV_PLATFORM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace bbkconv {

class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : stream_(other.stream_) { other.stream_ = nullptr; }
  File& operator=(File&& other) noexcept;

  // Opens path for binary reading and writing, creating it or truncating it
  // to length 0. Returns false (errno set) when it cannot be opened.
  bool OpenTruncated(const char* path);
  // Opens path for binary reading. Returns false (errno set) on failure.
  bool OpenForReading(const char* path);
  // Takes ownership of fd, an open descriptor writable (and perhaps
  // readable), and wraps it. Returns false (fd closed, errno set) on failure.
  bool AdoptDescriptor(int fd);

  bool is_open() const { return stream_ != nullptr; }
  // The open stream, for writers that print into it; null when closed. The
  // file keeps owning it.
  std::FILE* stream() const { return stream_; }

  bool SeekToStart();
  // The file's length, found by seeking to its end; the position is back at
  // the start afterwards. -1 (errno set) on failure.
  int64_t Length();
  // Reads up to size bytes, repeating after a partial read; returns the
  // number of bytes read, less than size at the end of the file or on error.
  size_t ReadAll(void* data, size_t size);
  // Writes all size bytes, repeating after a partial write; returns the
  // number of bytes written, less than size only when a write wrote nothing.
  size_t WriteAll(const void* data, size_t size);
  // Writes count NUL bytes; returns true when all were written.
  bool WriteZeros(size_t count);
  // Drops the file's content: length 0, the position at the start. Returns
  // false (errno set) on failure.
  bool Truncate();
  // Flushes, then drops what lies beyond the position. Returns false (errno
  // set) on failure.
  bool TruncateAtPosition();
  bool Flush();
  // Flushes, then asks the system to put the data on its storage device.
  bool Sync();
  // Closes the file; returns false when buffered data could not be written.
  // Closing a file that is not open returns true.
  bool Close();

 private:
  std::FILE* stream_ = nullptr;
};

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_FILE_H_
