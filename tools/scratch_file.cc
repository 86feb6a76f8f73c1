/*
 * Makes temporary files that keep no name in the directory, and gives the /proc path that reaches
 * one through its open descriptor.
 */
#include "scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace bbkconv {
namespace tools {
namespace {

constexpr char kScratchPattern[] = "bbkconv-XXXXXX";

}  // namespace

std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

UniqueFd OpenScratch() {
  const std::string directory = TempDirectory();
  UniqueFd fd(open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  // These errors mean unnamed files are not supported here; another failure, such as a missing
  // directory, goes back to the caller.
  if (fd.is_open() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = directory + "/" + kScratchPattern;
  // mkostemp writes the chosen name over the pattern, and unlink needs that name.
  fd = UniqueFd(mkostemp(&name[0], O_CLOEXEC));
  if (fd.is_open()) unlink(name.c_str());
  return fd;
}

std::string DescriptorPath(const UniqueFd& fd) {
  return "/proc/self/fd/" + std::to_string(fd.get());
}

}  // namespace tools
}  // namespace bbkconv
