#include "tools/input_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bbkconv {
namespace tools {
namespace {

constexpr char kStdinName[] = "-";
constexpr char kStdinShown[] = "<stdin>";

std::string TempPattern() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  return pattern + "/bbkconv-stdin-XXXXXX";
}

bool CopyStdinTo(int fd) {
  std::vector<char> chunk(1 << 16);
  size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), stdin)) > 0) {
    size_t done = 0;
    while (done < n) {
      const ssize_t w = write(fd, chunk.data() + done, n - done);
      if (w <= 0) return false;
      done += static_cast<size_t>(w);
    }
  }
  return std::ferror(stdin) == 0;
}

}  // namespace

InputFile::~InputFile() {
  if (temporary_) std::remove(path_.c_str());
}

bool InputFile::Open(const std::string& name, std::string* error) {
  if (name != kStdinName) {
    name_ = name;
    path_ = name;
    return true;
  }
  name_ = kStdinShown;
  std::string pattern = TempPattern();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0) {
    *error = "cannot create a temporary file for standard input";
    return false;
  }
  path_ = buffer.data();
  temporary_ = true;
  const bool copied = CopyStdinTo(fd);
  const bool closed = close(fd) == 0;
  if (!copied || !closed) {
    *error = "cannot read standard input";
    return false;
  }
  return true;
}

}  // namespace tools
}  // namespace bbkconv
