#include "file_version.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

namespace bbkconv {
namespace tools {
namespace {

// Temporary numbers tried per name.
constexpr int kTemporaryNumbers = 1000;
// A new file gets what fopen gives; a version of an existing file stays
// private until it takes the former file's mode.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPrivateMode = 0600;

bool IsNoUnnamedFilesError(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool IsUnwritableDirectoryError(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TemporaryName(const std::string& target, int n) {
  return target + ".bbkconv-" + std::to_string(getpid()) + "-" + std::to_string(n);
}

struct FreeText {
  void operator()(char* text) const { free(text); }
};

}  // namespace

bool FileVersion::FindTarget(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) return false;
    kind_ = Target::kNew;
    name_ = path;
    return true;
  }
  if (!S_ISREG(status.st_mode)) {
    kind_ = Target::kSpecial;
    name_ = path;
    return true;
  }
  // The new version replaces the file the links lead to, not the link.
  std::unique_ptr<char, FreeText> real(realpath(path.c_str(), nullptr));
  if (real == nullptr) return false;
  kind_ = Target::kRegular;
  name_ = real.get();
  mode_ = status.st_mode & 07777;
  owner_ = status.st_uid;
  group_ = status.st_gid;
  return true;
}

bool FileVersion::Create(const std::string& target) {
  Discard();
  if (target.empty()) {
    errno = ENOENT;
    return false;
  }
  if (!FindTarget(target)) return false;
  if (kind_ == Target::kSpecial) return OpenInPlace();
  if (kind_ == Target::kRegular) {
    // A rename would replace a file the tool may not write.
    UniqueFd writable(open(name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!writable.is_open()) return false;
  }
  if (OpenUnnamed() || (IsNoUnnamedFilesError(errno) && OpenNamed())) return true;
  return kind_ == Target::kRegular && IsUnwritableDirectoryError(errno) && OpenInPlace();
}

bool FileVersion::OpenUnnamed() {
  const mode_t mode = kind_ == Target::kNew ? kNewFileMode : kPrivateMode;
  const int fd = open(DirectoryOf(name_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd < 0 || !Adopt(fd)) return false;
  unnamed_ = true;
  return true;
}

bool FileVersion::OpenNamed() {
  const mode_t mode = kind_ == Target::kNew ? kNewFileMode : kPrivateMode;
  for (int n = 0; n < kTemporaryNumbers; ++n) {
    std::string name = TemporaryName(name_, n);
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      temporary_ = std::move(name);
      return Adopt(fd);
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool FileVersion::OpenInPlace() {
  // No O_CREAT: only a file that exists is written in place. No O_TRUNC:
  // what lies beyond the new content is cut at Commit. A pipe opens for
  // writing only, so that its reader sees the end.
  const int fd = open(name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 || !Adopt(fd)) return false;
  in_place_ = true;
  return true;
}

bool FileVersion::Adopt(int fd) {
  descriptor_ = UniqueFd(fd);
  const int stream_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (stream_fd >= 0) stream_ = fdopen(stream_fd, "wb");
  if (stream_ == nullptr) {
    if (stream_fd >= 0) close(stream_fd);
    Discard();
    return false;
  }
  return true;
}

bool FileVersion::Commit() {
  if (stream_ == nullptr) {
    errno = EBADF;
    return false;
  }
  bool stored = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
  if (in_place_) {
    // A device or a pipe has no length to cut.
    if (stored && kind_ != Target::kSpecial) {
      const off_t end = ftello(stream_);
      stored = end >= 0 && ftruncate(descriptor_.get(), end) == 0;
    }
  } else {
    stored = stored && fsync(descriptor_.get()) == 0;
  }
  stored = std::fclose(std::exchange(stream_, nullptr)) == 0 && stored;
  if (stored && !in_place_) stored = StoreBeside();
  Discard();
  return stored;
}

bool FileVersion::StoreBeside() {
  if (kind_ == Target::kRegular && !GiveFormerOwnerAndMode()) return false;
  if (!unnamed_) {
    if (std::rename(temporary_.c_str(), name_.c_str()) != 0) return false;
    temporary_.clear();
    return true;
  }
  if (kind_ == Target::kNew && LinkUnnamed(name_)) return true;
  // A target that exists, or appeared meanwhile, is replaced by a rename.
  return (kind_ == Target::kRegular || errno == EEXIST) && LinkOverTarget();
}

bool FileVersion::GiveFormerOwnerAndMode() {
  const int fd = descriptor_.get();
  mode_t mode = mode_;
  struct stat own;
  if (fstat(fd, &own) == 0 && (own.st_uid != owner_ || own.st_gid != group_)) {
    // Only a privileged process gives a file away; a member of the former
    // group may still keep the group.
    if (fchown(fd, owner_, group_) != 0) static_cast<void>(fchown(fd, static_cast<uid_t>(-1), group_));
    // The set-id bits stay only with the owner and group they were set for.
    if (fstat(fd, &own) == 0) {
      if (own.st_uid != owner_) mode &= ~static_cast<mode_t>(S_ISUID);
      if (own.st_gid != group_) mode &= ~static_cast<mode_t>(S_ISGID);
    }
  }
  return fchmod(fd, mode) == 0;
}

bool FileVersion::LinkUnnamed(const std::string& name) {
  const int fd = descriptor_.get();
  if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  // AT_EMPTY_PATH may need a capability the process lacks; the
  // descriptor's entry in /proc needs none.
  if (errno != ENOENT && errno != EPERM) return false;
  const std::string entry = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool FileVersion::LinkOverTarget() {
  // No call puts an unnamed file over an existing name: it is linked to a
  // temporary name first, which the rename then moves over the target.
  for (int n = 0; n < kTemporaryNumbers && temporary_.empty(); ++n) {
    std::string name = TemporaryName(name_, n);
    if (LinkUnnamed(name)) {
      temporary_ = std::move(name);
    } else if (errno != EEXIST) {
      return false;
    }
  }
  if (temporary_.empty() || std::rename(temporary_.c_str(), name_.c_str()) != 0) return false;
  temporary_.clear();
  return true;
}

void FileVersion::Discard() {
  const int saved_error = errno;
  if (stream_ != nullptr) std::fclose(std::exchange(stream_, nullptr));
  // An unnamed file goes away with its last descriptor.
  descriptor_.Reset();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  in_place_ = false;
  unnamed_ = false;
  errno = saved_error;
}

}  // namespace tools
}  // namespace bbkconv
