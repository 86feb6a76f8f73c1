// What a replacement finds at the path it is to write: the name the new
// version takes (symbolic links followed) and the file there now, if any.
#ifndef BBKCONV_PLATFORM_FILE_TARGET_H_
#define BBKCONV_PLATFORM_FILE_TARGET_H_

#include <sys/types.h>

#include <string>

namespace bbkconv {

struct FileTarget {
  enum class Kind {
    kNew,       // no file yet: name is where the new one goes
    kRegular,   // a regular file, replaced under name
    kSpecial,   // no regular file (a device, a pipe): written in place
    kNameless,  // a regular file that the links lead to under no name (an
                // unnamed or removed file behind /proc/self/fd/N): written
                // in place
  };

  Kind kind = Kind::kNew;
  // kNew, kRegular: the name at the end of the links; else the path given.
  std::string name;
  // The file there now (not kNew): permission bits and owner.
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Finds what path names. A link that leads nowhere names the file to be
// created where it points. Returns false (errno set) when path is empty
// (ENOENT), path or a link on the way cannot be examined, or more than 40
// links follow each other (ELOOP).
bool FindFileTarget(const char* path, FileTarget* target);

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_FILE_TARGET_H_
