// A new version of an output file. The content goes to a temporary file in
// the target's directory and is put on the storage device (fsync) before a
// link or a rename gives it the target's name, so that a reader sees the
// former file or the new one, never a mix, and a failure leaves the former
// file untouched. The temporary is unnamed (O_TMPFILE) where the file
// system offers that, so that a killed tool leaves nothing behind, and else
// named "<target>.bbkconv-<pid>-<n>" and removed on failure. A target that
// is no regular file (a device such as /dev/full, a pipe), or a regular one
// in a directory the tool may not write, is written in place, from its
// start, and cut where the new content ends. A symbolic link is followed.
// The new version keeps the permission bits (and, where the process may,
// the owner) of the file it replaces; a new file gets 0666 less the umask.
#ifndef BBKCONV_TOOLS_FILE_VERSION_H_
#define BBKCONV_TOOLS_FILE_VERSION_H_

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "unique_fd.h"

namespace bbkconv {
namespace tools {

class FileVersion {
 public:
  FileVersion() = default;
  // Discards the new version unless Commit put it in place.
  ~FileVersion() { Discard(); }
  FileVersion(const FileVersion&) = delete;
  FileVersion& operator=(const FileVersion&) = delete;

  // Opens a new, empty version of target for writing. False (errno set),
  // leaving nothing behind, when target exists but cannot be opened for
  // writing, or nothing can be created.
  bool Create(const std::string& target);
  // The new version's stream, owned by the object. REQUIRES: is_open().
  FILE* stream() const { return stream_; }
  bool is_open() const { return stream_ != nullptr; }
  // Flushes and stores the new version and puts it in place. True when the
  // target holds it; on failure (errno set) the target keeps its former
  // content, except in place. Either way the object holds nothing after.
  bool Commit();
  // Drops the new version and its temporary; errno is kept.
  void Discard();

 private:
  enum class Target { kNew, kRegular, kSpecial };

  bool FindTarget(const std::string& path);
  bool OpenUnnamed();
  bool OpenNamed();
  bool OpenInPlace();
  bool Adopt(int fd);
  bool StoreBeside();
  bool GiveFormerOwnerAndMode();
  bool LinkUnnamed(const std::string& name);
  bool LinkOverTarget();

  Target kind_ = Target::kNew;
  std::string name_;  // the target, links followed
  mode_t mode_ = 0;   // the former file's, for kRegular
  uid_t owner_ = 0;
  gid_t group_ = 0;
  bool in_place_ = false;
  bool unnamed_ = false;
  std::string temporary_;  // the named temporary, while there is one
  // The new version's own descriptor, which outlives the stream's: an
  // unnamed file is linked through it after the stream is closed.
  UniqueFd descriptor_;
  FILE* stream_ = nullptr;
};

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_FILE_VERSION_H_
