// Rewriting a file without ever losing its former content: the new content
// goes to a temporary file beside it, which a rename puts in its place only
// once every byte is written and stored.
#ifndef BBKCONV_PLATFORM_FILE_REPLACEMENT_H_
#define BBKCONV_PLATFORM_FILE_REPLACEMENT_H_

#include <string>

#include "platform/file.h"

namespace bbkconv {

class FileReplacement {
 public:
  FileReplacement() = default;
  // Removes the temporary file unless Commit put it in place.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates an empty temporary file named after target ("<target>.XXXXXX")
  // in target's directory, open for reading and writing. Returns false
  // (errno set) when target exists but cannot be opened for writing (a
  // read-only file is never replaced), or the temporary cannot be created.
  bool Create(const char* target);
  // The temporary file. REQUIRES: Create succeeded.
  File* file() { return &file_; }
  // Flushes and syncs the temporary file, gives it the permission bits of
  // target, closes it and renames it over target. On failure the temporary
  // file is removed and target keeps its former content.
  bool Commit();

 private:
  void Discard();

  std::string target_;
  std::string temporary_;
  File file_;
};

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_FILE_REPLACEMENT_H_
