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
constexpr size_t kCopyChunk = 1 << 16;

std::string ErrorText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool OutputFile::OpenStream(const std::string& path, std::string* error) {
  target_ = path;
  if (path == kStdoutName) {
    stream_ = stdout;
    return true;
  }
  bbk_error_t failure;
  if (bbk_output_open(path.c_str(), &version_, &failure) != BBK_OK) {
    *error = failure.message;
    return false;
  }
  const cookie_io_functions_t sink = {nullptr, &OutputFile::WriteToVersion, nullptr, nullptr};
  stream_ = fopencookie(this, "w", sink);
  if (stream_ == nullptr) {
    *error = ErrorText("cannot open", path);
    return false;
  }
  return true;
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr && stream_ != stdout) std::fclose(stream_);
  bbk_output_close(version_);
}

ssize_t OutputFile::WriteToVersion(void* self, const char* bytes, size_t size) {
  auto* output = static_cast<OutputFile*>(self);
  if (output->write_error_.code != BBK_OK) return -1;
  if (bbk_output_write(output->version_, bytes, size, &output->write_error_) != BBK_OK) return -1;
  return static_cast<ssize_t>(size);
}

bool OutputFile::CommitVersion(std::string* error) {
  // Closing the stream hands the last buffered bytes to the version.
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (write_error_.code != BBK_OK) {
    *error = write_error_.message;
    return false;
  }
  if (!closed) {
    *error = ErrorText("cannot write", target_);
    return false;
  }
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
  bool ok = true;
  while (ok && (n = pread(scratch_.get(), chunk.data(), chunk.size(), offset)) > 0) {
    ok = std::fwrite(chunk.data(), 1, static_cast<size_t>(n), stdout) == static_cast<size_t>(n);
    offset += n;
  }
  if (n < 0) {
    *error = ErrorText("cannot read the temporary file for", target_);
    return false;
  }
  if (!ok || std::fflush(stdout) != 0) {
    *error = ErrorText("cannot write", target_);
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string* error) {
  if (scratch_.is_open()) return CopyScratchToStdout(error);
  if (stream_ == stdout) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
      *error = ErrorText("cannot write", target_);
      return false;
    }
    return true;
  }
  if (version_ == nullptr) return true;  // the library stored the file
  return CommitVersion(error);
}

}  // namespace tools
}  // namespace bbkconv
