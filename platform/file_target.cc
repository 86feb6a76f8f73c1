#include "platform/file_target.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/temporary_name.h"

namespace bbkconv {
namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;
constexpr mode_t kPermissionBits = 07777;

bool ReadLinkText(const std::string& link, std::string* text) {
  std::string buffer(PATH_MAX, '\0');
  const ssize_t length = readlink(link.c_str(), &buffer[0], buffer.size());
  if (length < 0) return false;
  if (length == 0 || static_cast<size_t>(length) == buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  text->assign(buffer, 0, static_cast<size_t>(length));
  return true;
}

// The first name on path's chain of links that is no link, whether or not
// a file has it. A relative link text counts from the link's directory.
bool FollowLinks(const std::string& path, std::string* name) {
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat status;
    if (lstat(current.c_str(), &status) != 0) {
      if (errno != ENOENT) return false;
      *name = current;
      return true;
    }
    if (!S_ISLNK(status.st_mode)) {
      *name = current;
      return true;
    }
    std::string text;
    if (!ReadLinkText(current, &text)) return false;
    current = text[0] == '/' ? text : DirectoryPartOf(current) + text;
  }
  errno = ELOOP;
  return false;
}

}  // namespace

bool FindFileTarget(const char* path, FileTarget* target) {
  *target = FileTarget();
  // An empty path names no file, as open says, and not the current
  // directory that a temporary would be made in.
  if (path[0] == '\0') {
    errno = ENOENT;
    return false;
  }
  std::string name;
  if (!FollowLinks(path, &name)) return false;
  struct stat named;
  if (stat(path, &named) != 0) {
    if (errno != ENOENT) return false;
    target->name = name;
    return true;
  }
  target->mode = named.st_mode & kPermissionBits;
  target->owner = named.st_uid;
  target->group = named.st_gid;
  // A link text that is no path (such as "pipe:[42]" or "/tmp/#42
  // (deleted)") leads to a name that some other file, or none, has.
  struct stat own;
  const bool has_name =
      lstat(name.c_str(), &own) == 0 && own.st_dev == named.st_dev && own.st_ino == named.st_ino;
  if (!S_ISREG(named.st_mode)) {
    target->kind = FileTarget::Kind::kSpecial;
    target->name = path;
  } else if (!has_name) {
    target->kind = FileTarget::Kind::kNameless;
    target->name = path;
  } else {
    target->kind = FileTarget::Kind::kRegular;
    target->name = name;
  }
  return true;
}

}  // namespace bbkconv
