/*
 * Sends a tool's output through a stdio stream or through a path handed to the library, and
 * finishes it in Commit. OpenStream puts a cookie sink behind the stream, so buffered text reaches
 * version_ or standard output as stdio flushes; OpenForLibrary opens no stream and only settles
 * library_path_. One of the two comes first, then the writing, then Commit, which tells the cases
 * apart by the members that were set. The sinks leave the first write error in write_failure_,
 * which CloseStream reports.
 */
#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scratch_file.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kStdoutName[] = "-";
constexpr char kStdoutShown[] = "standard output";
constexpr size_t kCopyChunk = 1 << 16;

std::string ErrorText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

std::string Shown(const std::string& target) {
  return target == kStdoutName ? kStdoutShown : target;
}

// Writes all size bytes to fd. False, with errno set, when one cannot be.
bool WriteAll(int fd, const char* bytes, size_t size) {
  // One write may take only part of the bytes, as on a pipe: if it takes 60 of 100, the next turn
  // sends the other 40.
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool OutputFile::OpenStream(const std::string& path, std::string* error) {
  target_ = path;
  cookie_io_functions_t sink = {nullptr, &OutputFile::WriteToStdout, nullptr, nullptr};
  if (path != kStdoutName) {
    bbk_error_t failure;
    if (bbk_output_open(path.c_str(), &version_, &failure) != BBK_OK) {
      *error = failure.message;
      return false;
    }
    sink.write = &OutputFile::WriteToVersion;
  }
  // Standard output, too, is written through a sink of the tool's, so that
  // the reason of a failed write is known when it happens.
  stream_ = fopencookie(this, "w", sink);
  if (stream_ == nullptr) {
    *error = ErrorText("cannot open", Shown(path));
    return false;
  }
  return true;
}

OutputFile::~OutputFile() {
  // The stream goes first: closing it may flush buffered bytes into WriteToVersion, which still
  // needs version_. Without a Commit, version_ is closed here uncommitted.
  if (stream_ != nullptr) std::fclose(stream_);
  bbk_output_close(version_);
}

ssize_t OutputFile::WriteToVersion(void* self, const char* bytes, size_t size) {
  auto* output = static_cast<OutputFile*>(self);
  // After a failure nothing more is written, so the first reason is kept and no later bytes follow
  // a gap.
  if (!output->write_failure_.empty()) return -1;
  bbk_error_t failure;
  if (bbk_output_write(output->version_, bytes, size, &failure) != BBK_OK) {
    output->write_failure_ = failure.message;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

ssize_t OutputFile::WriteToStdout(void* self, const char* bytes, size_t size) {
  auto* output = static_cast<OutputFile*>(self);
  if (!output->write_failure_.empty()) return -1;
  if (!WriteAll(STDOUT_FILENO, bytes, size)) {
    output->write_failure_ = ErrorText("cannot write", kStdoutShown);
    return -1;
  }
  return static_cast<ssize_t>(size);
}

bool OutputFile::CloseStream(std::string* error) {
  const bool closed = std::fclose(stream_) == 0;
  // Cleared even when the close failed: the FILE is gone either way, and the destructor must not
  // close it again.
  stream_ = nullptr;
  if (!write_failure_.empty()) {
    *error = write_failure_;
    return false;
  }
  if (!closed) {
    *error = ErrorText("cannot write", Shown(target_));
    return false;
  }
  return true;
}

bool OutputFile::CommitVersion(std::string* error) {
  if (!CloseStream(error)) return false;
  bbk_error_t failure;
  if (bbk_output_commit(version_, &failure) != BBK_OK) {
    *error = failure.message;
    return false;
  }
  return true;
}

bool OutputFile::OpenForLibrary(const std::string& path, std::string* error) {
  target_ = path;
  if (path != kStdoutName) {
    library_path_ = path;
    return true;
  }
  scratch_ = OpenScratch();
  if (!scratch_.is_open()) {
    *error = ErrorText("cannot create a temporary file in", TempDirectory());
    return false;
  }
  // The library opens the file anew through its descriptor's entry, which
  // it writes in place: the entry leads to no name it could replace.
  library_path_ = DescriptorPath(scratch_);
  return true;
}

bool OutputFile::CopyScratchToStdout(std::string* error) {
  std::vector<char> chunk(kCopyChunk);
  off_t offset = 0;
  ssize_t n = 0;
  // When each read is full, 150000 bytes go out as 65536, 65536 and 18928, and the 0 that follows
  // ends the loop. The offset is explicit, so the descriptor's own position does not matter.
  while ((n = pread(scratch_.get(), chunk.data(), chunk.size(), offset)) > 0) {
    if (!WriteAll(STDOUT_FILENO, chunk.data(), static_cast<size_t>(n))) {
      *error = ErrorText("cannot write", kStdoutShown);
      return false;
    }
    offset += n;
  }
  if (n < 0) {
    *error = ErrorText("cannot read the temporary file for", kStdoutShown);
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string* error) {
  if (scratch_.is_open()) return CopyScratchToStdout(error);
  // Tested before stream_, because a file opened by OpenStream has both set: the other order would
  // close the stream and never commit.
  if (version_ != nullptr) return CommitVersion(error);
  if (stream_ != nullptr) return CloseStream(error);  // standard output
  return true;                                        // the library stored the file
}

bool FlushStandardOutput(std::string* error) {
  // ferror catches a write that failed earlier, when the final flush has nothing left to send and
  // succeeds.
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
  *error = ErrorText("cannot write", kStdoutShown);
  return false;
}

}  // namespace tools
}  // namespace bbkconv
