/*
 * Performs the stream and descriptor operations on top of stdio and system calls, reporting
 * failure in their manner: null, -1 or a short count. A new file can begin without a name and
 * receive one by linking, or begin under a temporary name and be moved by rename.
 */
#include "platform/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/temporary_name.h"

namespace bbkconv {
namespace {

constexpr int kExistingFlags = O_CLOEXEC | O_NOCTTY;

}  // namespace

// Linking never replaces a file: when name exists, the first attempt fails with EEXIST and the
// function returns false without trying the second route.
bool LinkUnnamedFile(int fd, const std::string& name) {
  if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  // AT_EMPTY_PATH may need a capability the process lacks; the
  // descriptor's entry in /proc needs none.
  if (errno != ENOENT && errno != EPERM) return false;
  const std::string entry = "/proc/self/fd/" + std::to_string(fd);
  // The /proc entry is a symbolic link, so it must be followed to reach the open file itself.
  return linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace bbkconv

extern "C" {

std::FILE* bbkconv_io_open_stream(const char* path, const char* mode) {
  return std::fopen(path, mode);
}

int bbkconv_io_seek(std::FILE* stream, off_t offset, int whence) {
  return fseeko(stream, offset, whence);
}

size_t bbkconv_io_read_all(std::FILE* stream, void* data, size_t size) {
  auto* bytes = static_cast<uint8_t*>(data);
  size_t read = 0;
  while (read < size) {
    const size_t n = std::fread(bytes + read, 1, size - read, stream);
    // Zero means end of file or an error alike; the caller sees only the short count.
    if (n == 0) break;
    read += n;
  }
  return read;
}

size_t bbkconv_io_write_all(std::FILE* stream, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t written = 0;
  while (written < size) {
    const size_t n = std::fwrite(bytes + written, 1, size - written, stream);
    if (n == 0) break;
    written += n;
  }
  return written;
}

int bbkconv_io_truncate(std::FILE* stream) {
  // The seek first hands buffered writes to the file and drops read-ahead.
  if (std::fseek(stream, 0, SEEK_SET) != 0) return -1;
  // ftruncate does not move the position: had it stayed at 500, the next write would leave 500
  // zero bytes before it.
  return ftruncate(fileno(stream), 0);
}

int bbkconv_io_cut_at_position(std::FILE* stream) {
  if (std::fflush(stream) != 0) return -1;
  const off_t position = ftello(stream);
  if (position < 0) return -1;
  // With the position at 300 in a 1000-byte file, the first 300 bytes stay.
  return ftruncate(fileno(stream), position);
}

int bbkconv_io_flush(std::FILE* stream) { return std::fflush(stream); }

int bbkconv_io_sync(std::FILE* stream) { return fsync(fileno(stream)); }

int bbkconv_io_close(std::FILE* stream) { return std::fclose(stream); }

int bbkconv_io_open_existing(const char* path, bool read_too) {
  // No O_CREAT: only a file that exists is opened.
  int fd = -1;
  if (read_too) fd = open(path, O_RDWR | bbkconv::kExistingFlags);
  // A caller that asked to read too may still get a write-only descriptor, when only that access
  // is granted.
  if (fd < 0) fd = open(path, O_WRONLY | bbkconv::kExistingFlags);
  return fd;
}

int bbkconv_io_open_unnamed(const char* directory, mode_t mode) {
  // O_EXCL is left out because, with O_TMPFILE, it would forbid linking the file to a name later.
  return open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

int bbkconv_io_open_named_temporary(const std::string& target, mode_t mode, std::string* name) {
  for (int n = 0; n < bbkconv::kTemporaryNumbers; ++n) {
    std::string candidate = bbkconv::TemporaryNameFor(target, getpid(), n);
    // O_EXCL makes the check and the creation one step, so a file that already exists is never
    // opened. A taken name leads to the next number, while another error ends the search; *name is
    // set only on success.
    const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      *name = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

int bbkconv_io_set_mode(int fd, mode_t mode) { return fchmod(fd, mode); }

int bbkconv_io_link_new_target(int fd, const std::string& name) {
  return bbkconv::LinkUnnamedFile(fd, name) ? 0 : -1;
}

// An existing file at to is replaced in one step, unlike with linking.
int bbkconv_io_rename(const char* from, const char* to) { return std::rename(from, to); }

}  // extern "C"
