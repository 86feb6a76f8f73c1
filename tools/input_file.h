// Input files by name, with "-" for standard input: the library reads files
// by path, so standard input is first copied to an unnamed scratch file,
// which goes away with the object (or with the process, when it is killed).
#ifndef BBKCONV_TOOLS_INPUT_FILE_H_
#define BBKCONV_TOOLS_INPUT_FILE_H_

#include <string>

#include "unique_fd.h"

namespace bbkconv {
namespace tools {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // For "-", copies standard input to a scratch file; any other name is
  // used as it is. False, with *error set, when the copy fails.
  bool Open(const std::string& name, std::string* error);

  // The path to read, valid while the object lives.
  const std::string& path() const { return path_; }
  // The name to show in messages.
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string path_;
  UniqueFd scratch_;  // standard input's copy, for "-"
};

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_INPUT_FILE_H_
