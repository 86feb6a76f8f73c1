// Writing a new version of a file. The content goes to a temporary file in
// the target's directory and is put on the storage device (fsync) before a
// link or a rename gives it the target's name, so that a reader sees the
// former file or the new one, never a mix, and a failure leaves no partial
// file and the former file untouched. The temporary is, in this order:
//   - unnamed (O_TMPFILE): it gets a name only once complete, linked to the
//     target's name when the target is new, else linked to a named
//     temporary (below) and renamed over the target at once; a killed
//     write leaves nothing but, in the instant between link and rename,
//     that named temporary;
//   - where the file system offers no unnamed files, named as
//     platform/temporary_name.h says;
//   - none where the target's directory cannot be written: the target is
//     then written in place, from its start, and cut where the new content
//     ends, as it is when it is no regular file (a device such as
//     /dev/full, a pipe), since a rename would put a regular file in its
//     place, or when the links lead to no name. In place, a discarded
//     version leaves what it did not overwrite.
// Each replacement that makes a named temporary first removes those that
// killed writes of the same target left. A symbolic link is followed: the
// file it names is replaced. The new version keeps the permission bits
// (and, where the process may, the owner) of the file it replaces; a new
// file gets 0666 less the umask, as fopen gives it.
//
// Objects are independent: many threads may each write their own, for the
// same target or different ones; of two replacements of one target, each
// is stored whole and the later one stays.
#ifndef BBKCONV_PLATFORM_FILE_REPLACEMENT_H_
#define BBKCONV_PLATFORM_FILE_REPLACEMENT_H_

#include <string>

#include "platform/file.h"
#include "platform/file_target.h"
#include "platform/unique_fd.h"

namespace bbkconv {

class FileReplacement {
 public:
  enum class Method {
    kNone,     // nothing open
    kUnnamed,  // an unnamed temporary file
    kNamed,    // a named temporary file beside the target
    kInPlace,  // the target itself
  };

  FileReplacement() = default;
  // Discards the new version unless Commit put it in place.
  ~FileReplacement() { Discard(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Discards what the object holds and opens a new version of target for
  // reading and writing, empty (in place: the target at its start, for
  // writing, and reading where the file allows it). Returns false (errno
  // set), leaving nothing behind, when target exists but cannot be opened
  // for writing (a read-only file is never replaced), or nothing can be
  // created.
  bool Create(const char* target);
  // The new version. REQUIRES: Create succeeded.
  File* file() { return &file_; }
  bool is_open() const { return method_ != Method::kNone; }
  Method method() const { return method_; }
  // Stores the new version and puts it in place: flush, fsync, close, the
  // former file's owner and mode, link or rename (in place: flush, cut the
  // file at the position, close). Returns true when the target holds the
  // new version; on failure (errno set) the new version is discarded and
  // the target holds its former content, except in place. Either way the
  // object holds nothing afterwards.
  bool Commit();
  // Drops the new version and its temporary; errno is kept. Holding
  // nothing is fine.
  void Discard();

 private:
  bool OpenBeside();
  bool OpenUnnamed();
  bool OpenNamed();
  bool OpenInPlace();
  bool Adopt(int fd, Method method);
  bool GiveFormerOwnerAndMode();
  bool LinkAsNewTarget();
  bool LinkOverTarget();
  bool RenameOverTarget();

  FileTarget target_;
  std::string temporary_;  // the named temporary, while there is one
  // The new version's own descriptor, which outlives file_'s: an unnamed
  // file is linked through it, and its mode set, after file_ is closed.
  UniqueFd descriptor_;
  File file_;
  Method method_ = Method::kNone;
};

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_FILE_REPLACEMENT_H_
