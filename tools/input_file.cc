/*
 * Gives the library a path for any input. Ordinary names pass through without being opened, so a
 * missing file shows only when it is read; standard input is copied in full before Open returns.
 */
#include "input_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "scratch_file.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kStdinName[] = "-";
constexpr char kStdinShown[] = "<stdin>";

bool CopyStdinTo(int fd) {
  std::vector<char> chunk(1 << 16);
  size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), stdin)) > 0) {
    size_t done = 0;
    while (done < n) {
      // write may take fewer bytes than offered, so the rest is offered again.
      const ssize_t w = write(fd, chunk.data() + done, n - done);
      if (w <= 0) return false;
      done += static_cast<size_t>(w);
    }
  }
  // fread returns 0 at the end and on an error alike; only ferror tells them apart.
  return std::ferror(stdin) == 0;
}

}  // namespace

bool InputFile::Open(const std::string& name, std::string* error) {
  if (name != kStdinName) {
    name_ = name;
    path_ = name;
    return true;
  }
  name_ = kStdinShown;
  scratch_ = OpenScratch();
  if (!scratch_.is_open()) {
    *error =
        std::string("cannot create a temporary file for standard input: ") + std::strerror(errno);
    return false;
  }
  path_ = DescriptorPath(scratch_);
  if (!CopyStdinTo(scratch_.get())) {
    *error = std::string("cannot copy standard input to a temporary file: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace tools
}  // namespace bbkconv
