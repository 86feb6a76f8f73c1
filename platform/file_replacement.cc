#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_calls.h"
#include "platform/temporary_name.h"

namespace bbkconv {
namespace {

// A new file gets what fopen gives; a version of an existing file stays
// private until it takes the former file's mode.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPrivateMode = 0600;

// How a file system without unnamed files refuses O_TMPFILE.
bool IsNoUnnamedFilesError(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool IsUnwritableDirectoryError(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// A rename would replace a file that the caller may not write, so the
// target must open for writing first, as a rewrite in place would.
bool IsWritable(const std::string& path) {
  UniqueFd fd(bbkconv_io_open_existing(path.c_str(), false));
  return fd.is_open();
}

}  // namespace

bool FileReplacement::Create(const char* target) {
  Discard();
  if (!FindFileTarget(target, &target_)) return false;
  if (target_.kind == FileTarget::Kind::kSpecial || target_.kind == FileTarget::Kind::kNameless) {
    return OpenInPlace();
  }
  if (target_.kind == FileTarget::Kind::kRegular && !IsWritable(target_.name)) return false;
  if (OpenBeside()) return true;
  if (target_.kind == FileTarget::Kind::kRegular && IsUnwritableDirectoryError(errno)) {
    return OpenInPlace();
  }
  return false;
}

bool FileReplacement::OpenBeside() {
  if (OpenUnnamed()) return true;
  return IsNoUnnamedFilesError(errno) && OpenNamed();
}

bool FileReplacement::OpenUnnamed() {
  const std::string directory = DirectoryPartOf(target_.name);
  const mode_t mode = target_.kind == FileTarget::Kind::kNew ? kNewFileMode : kPrivateMode;
  const int fd = bbkconv_io_open_unnamed(directory.empty() ? "." : directory.c_str(), mode);
  return fd >= 0 && Adopt(fd, Method::kUnnamed);
}

bool FileReplacement::OpenNamed() {
  RemoveStaleTemporaries(target_.name);
  const mode_t mode = target_.kind == FileTarget::Kind::kNew ? kNewFileMode : kPrivateMode;
  std::string name;
  const int fd = bbkconv_io_open_named_temporary(target_.name, mode, &name);
  if (fd < 0) return false;
  temporary_ = std::move(name);
  return Adopt(fd, Method::kNamed);
}

bool FileReplacement::OpenInPlace() {
  // Only a file that exists is written in place, and not truncated: the
  // former content stays until it is overwritten, and what is left beyond
  // the new content is cut at Commit. Read access, where the file gives it,
  // lets a writer read back what it wrote; a pipe is opened for writing
  // only, so that its reader sees the end.
  const bool read_too = target_.kind != FileTarget::Kind::kSpecial;
  const int fd = bbkconv_io_open_existing(target_.name.c_str(), read_too);
  return fd >= 0 && Adopt(fd, Method::kInPlace);
}

bool FileReplacement::Adopt(int fd, Method method) {
  descriptor_ = UniqueFd(fd);
  method_ = method;
  const int stream_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (stream_fd < 0 || !file_.AdoptDescriptor(stream_fd)) {
    Discard();
    return false;
  }
  return true;
}

bool FileReplacement::Commit() {
  if (method_ == Method::kNone) {
    errno = EBADF;
    return false;
  }
  bool stored = false;
  if (method_ == Method::kInPlace) {
    stored = file_.Flush();
    // A device or a pipe has no length to cut.
    if (stored && target_.kind != FileTarget::Kind::kSpecial) stored = file_.TruncateAtPosition();
    stored = file_.Close() && stored;
  } else {
    stored = file_.Sync();
    stored = file_.Close() && stored;
    if (stored && target_.kind == FileTarget::Kind::kRegular) stored = GiveFormerOwnerAndMode();
    if (stored) {
      if (method_ == Method::kNamed) {
        stored = RenameOverTarget();
      } else if (target_.kind == FileTarget::Kind::kRegular) {
        stored = LinkOverTarget();
      } else {
        stored = LinkAsNewTarget();
      }
    }
  }
  // Once in place the temporary has no name of its own left to remove.
  Discard();
  return stored;
}

bool FileReplacement::GiveFormerOwnerAndMode() {
  const int fd = descriptor_.get();
  mode_t mode = target_.mode;
  struct stat own;
  if (fstat(fd, &own) == 0 && (own.st_uid != target_.owner || own.st_gid != target_.group)) {
    // Only a privileged process gives a file away; a member of the former
    // group may still keep the group.
    if (fchown(fd, target_.owner, target_.group) != 0) {
      static_cast<void>(fchown(fd, static_cast<uid_t>(-1), target_.group));
    }
    // The set-id bits stay only with the owner and group they were set for.
    if (fstat(fd, &own) == 0) {
      if (own.st_uid != target_.owner) mode &= ~static_cast<mode_t>(S_ISUID);
      if (own.st_gid != target_.group) mode &= ~static_cast<mode_t>(S_ISGID);
    }
  }
  return bbkconv_io_set_mode(fd, mode) == 0;
}

bool FileReplacement::LinkAsNewTarget() {
  if (bbkconv_io_link_new_target(descriptor_.get(), target_.name) == 0) return true;
  // Another writer created the target meanwhile: this version replaces it,
  // as it would have by a rename a moment later.
  return errno == EEXIST && LinkOverTarget();
}

bool FileReplacement::LinkOverTarget() {
  // No call puts an unnamed file over an existing name: it is linked to a
  // temporary name first, which the rename then moves over the target.
  RemoveStaleTemporaries(target_.name);
  for (int n = 0; n < kTemporaryNumbers && temporary_.empty(); ++n) {
    std::string name = TemporaryNameFor(target_.name, getpid(), n);
    if (LinkUnnamedFile(descriptor_.get(), name)) {
      temporary_ = std::move(name);
    } else if (errno != EEXIST) {
      return false;
    }
  }
  return !temporary_.empty() && RenameOverTarget();
}

bool FileReplacement::RenameOverTarget() {
  if (bbkconv_io_rename(temporary_.c_str(), target_.name.c_str()) != 0) return false;
  temporary_.clear();
  return true;
}

void FileReplacement::Discard() {
  const int saved_error = errno;
  file_.Close();
  // An unnamed file goes away with its last descriptor.
  descriptor_.Reset();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  method_ = Method::kNone;
  errno = saved_error;
}

}  // namespace bbkconv
