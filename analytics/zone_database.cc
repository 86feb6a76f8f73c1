/*
 * Loads a zone by name from the system's zone files. LoadNamedZone checks the name before it
 * becomes part of a path, reads the file into memory within a size limit, and hands the bytes to
 * ReadTzif.
 */
#include "analytics/zone_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "analytics/tzif_reader.h"
#include "platform/unique_fd.h"

namespace bbkconv {
namespace {

constexpr char kDefaultZoneDirectory[] = "/usr/share/zoneinfo";

bool IsNameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '+' || c == '-' || c == '/';
}

std::string ZoneDirectory() {
  // getenv only reads the environment; the library never changes it.
  const char* directory = std::getenv("TZDIR");
  // A TZDIR that is set but empty counts as unset.
  return directory != nullptr && directory[0] != '\0' ? directory : kDefaultZoneDirectory;
}

// Reads the regular file at path whole; false when it cannot be read or
// holds more than kMaxZoneFileBytes (*too_large then set).
bool ReadZoneFile(const std::string& path, std::vector<uint8_t>* bytes, bool* too_large) {
  *too_large = false;
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which the
  // regular-file test then refuses.
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.is_open()) return false;
  struct stat info;
  // Asking the open descriptor, not the path, makes sure that the file examined is the one read.
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > kMaxZoneFileBytes) {
    *too_large = true;
    return false;
  }
  bytes->resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t n = read(fd.get(), bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Drops the unread tail when the file ended early, so that no zero fill reaches the parser.
  bytes->resize(done);
  return true;
}

}  // namespace

bool IsValidZoneName(std::string_view name) {
  if (name.empty() || name.size() > kMaxZoneNameLength) return false;
  if (name.front() == '/' || name.back() == '/') return false;
  // Two dots are refused anywhere, so a name such as "a..b" fails too.
  if (name.find("//") != std::string_view::npos || name.find("..") != std::string_view::npos) {
    return false;
  }
  for (const char c : name) {
    if (!IsNameByte(c)) return false;
  }
  return true;
}

ZoneLoad LoadNamedZone(std::string_view name, ZoneRules* out) {
  if (!IsValidZoneName(name)) return ZoneLoad::kBadName;
  std::vector<uint8_t> bytes;
  bool too_large = false;
  if (!ReadZoneFile(ZoneDirectory() + "/" + std::string(name), &bytes, &too_large)) {
    return too_large ? ZoneLoad::kMalformed : ZoneLoad::kNotFound;
  }
  return ReadTzif(bytes.data(), bytes.size(), out) ? ZoneLoad::kLoaded : ZoneLoad::kMalformed;
}

}  // namespace bbkconv
