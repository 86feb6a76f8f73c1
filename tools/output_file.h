// Output files that appear only when complete: everything is written to a
// temporary file beside the target and renamed into its place at the end,
// so a failure never leaves a partial file under the target's name. "-"
// names standard output; a target that is no regular file (a device, a
// pipe) is written in place.
#ifndef BBKCONV_TOOLS_OUTPUT_FILE_H_
#define BBKCONV_TOOLS_OUTPUT_FILE_H_

#include <cstdio>
#include <string>

namespace bbkconv {
namespace tools {

class OutputFile {
 public:
  OutputFile() = default;
  // Removes the temporary file unless Commit succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // For text the tool writes itself: stream() is standard output for "-",
  // else an open temporary file beside path. False, with *error set, when
  // the temporary cannot be created.
  bool OpenStream(const std::string& path, std::string* error);
  // For a file the library writes: library_path() names an empty temporary
  // file beside path (for "-", in the temporary directory) for the library
  // to open itself.
  bool OpenForLibrary(const std::string& path, std::string* error);

  FILE* stream() const { return stream_; }
  const std::string& library_path() const { return temp_path_; }

  // Finishes the output: flushes and closes the temporary and renames it to
  // the target, or copies it to standard output or a target written in
  // place. False, with *error
  // set, when a byte could not be written; the target is then untouched.
  bool Commit(std::string* error);

 private:
  bool CreateTemporary(const std::string& directory_of, std::string* error);
  bool CopyTemporaryToTarget(std::string* error);

  std::string target_;
  std::string temp_path_;
  FILE* stream_ = nullptr;
  bool to_stdout_ = false;
  bool in_place_ = false;
  bool committed_ = false;
};

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_OUTPUT_FILE_H_
