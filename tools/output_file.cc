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
  if (!replacement_.Create(path)) {
    *error = ErrorText("cannot open", path);
    return false;
  }
  stream_ = replacement_.stream();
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
  if (!replacement_.is_open()) return true;  // the library stored the file
  stream_ = nullptr;
  if (std::ferror(replacement_.stream()) != 0) {
    replacement_.Discard();
    *error = "cannot write " + target_;
    return false;
  }
  if (!replacement_.Commit()) {
    *error = ErrorText("cannot write", target_);
    return false;
  }
  return true;
}

}  // namespace tools
}  // namespace bbkconv
