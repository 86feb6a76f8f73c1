#include "platform/temporary_name.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bbkconv {
namespace {

constexpr char kMarker[] = ".bbkconv-tmp-";

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text before the pid and number: "." base ".bbkconv-tmp-".
std::string TemporaryPrefix(const std::string& target) {
  return "." + BaseNameOf(target) + kMarker;
}

bool IsDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The pid in the tail "pid-n" of a temporary name; 0 when the tail has
// another form.
long PidOfTail(const std::string& tail) {
  const size_t dash = tail.find('-');
  if (dash == std::string::npos) return 0;
  const std::string pid = tail.substr(0, dash);
  if (!IsDigits(pid) || !IsDigits(tail.substr(dash + 1)) || pid.size() > 9) return 0;
  return std::strtol(pid.c_str(), nullptr, 10);
}

// Only a process that is known to be gone has left its name behind; one
// that runs (or that this process may not signal) may still be writing.
bool HasEnded(long pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

std::string DirectoryPartOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string TemporaryNameFor(const std::string& target, long pid, int n) {
  return DirectoryPartOf(target) + TemporaryPrefix(target) + std::to_string(pid) + "-" +
         std::to_string(n);
}

int RemoveStaleTemporaries(const std::string& target) {
  const int saved_error = errno;
  const std::string directory = DirectoryPartOf(target);
  const std::unique_ptr<DIR, DirectoryCloser> listing(
      opendir(directory.empty() ? "." : directory.c_str()));
  int removed = 0;
  if (listing != nullptr) {
    const std::string prefix = TemporaryPrefix(target);
    while (const dirent* entry = readdir(listing.get())) {
      const std::string name = entry->d_name;
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      const long pid = PidOfTail(name.substr(prefix.size()));
      if (pid <= 0 || !HasEnded(pid)) continue;
      if (unlink((directory + name).c_str()) == 0) ++removed;
    }
  }
  errno = saved_error;
  return removed;
}

}  // namespace bbkconv
