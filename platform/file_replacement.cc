#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/file_faults.h"

namespace bbkconv {
namespace {

constexpr char kTemporarySuffix[] = ".XXXXXX";
constexpr mode_t kPermissionBits = 07777;

// A rename would replace a file that the caller may not write, so the
// target must open for writing first, as a rewrite in place would.
bool IsWritableOrMissing(const char* target) {
  if (InjectedFailure(FileOperation::kOpen)) return false;
  const int fd = open(target, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  close(fd);
  return true;
}

}  // namespace

FileReplacement::~FileReplacement() { Discard(); }

bool FileReplacement::Create(const char* target) {
  Discard();
  if (!IsWritableOrMissing(target)) return false;
  if (InjectedFailure(FileOperation::kOpen)) return false;
  std::string name = std::string(target) + kTemporarySuffix;
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  temporary_ = name;
  target_ = target;
  if (!file_.AdoptDescriptor(fd)) {
    Discard();
    return false;
  }
  return true;
}

bool FileReplacement::Commit() {
  if (temporary_.empty()) return false;
  bool stored = file_.Sync();
  stored = file_.Close() && stored;
  // The replacement keeps the mode of the file it replaces, not the private
  // mode a temporary file is created with.
  struct stat target_status;
  if (stored && stat(target_.c_str(), &target_status) == 0) {
    stored = !InjectedFailure(FileOperation::kSetMode) &&
             chmod(temporary_.c_str(), target_status.st_mode & kPermissionBits) == 0;
  }
  if (!stored || InjectedFailure(FileOperation::kRename) ||
      std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void FileReplacement::Discard() {
  file_.Close();
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
}

}  // namespace bbkconv
