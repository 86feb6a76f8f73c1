// Output files that appear only when complete: each is a new version of its
// target (bbk_output_t), written beside it and put in its place at the end,
// so that a failure or a kill never leaves a partial file under the
// target's name. "-" names standard output; a target that is no regular
// file (a device, a pipe) is written in place.
#ifndef BBKCONV_TOOLS_OUTPUT_FILE_H_
#define BBKCONV_TOOLS_OUTPUT_FILE_H_

#include <bbkconv/bbk.h>

#include <cstdio>
#include <string>

#include "unique_fd.h"

namespace bbkconv {
namespace tools {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // For text the tool writes itself: stream() leads to standard output for
  // "-", else to the new version of path. False, with *error set, when it
  // cannot be opened.
  bool OpenStream(const std::string& path, std::string* error);
  // For a file the library writes: library_path() is path itself, which
  // the library replaces whole; for "-" it names an unnamed file in the
  // temporary directory, which the library writes in place and Commit
  // copies to standard output.
  bool OpenForLibrary(const std::string& path, std::string* error);

  // Open while the output is: not owned by the caller.
  FILE* stream() const { return stream_; }
  const std::string& library_path() const { return library_path_; }

  // Finishes the output: puts the new version in its place, or flushes or
  // copies to standard output. False, with *error set to "cannot write
  // TARGET: REASON", when a byte could not be written; the target then
  // keeps its former content (unless it is written in place).
  bool Commit(std::string* error);

  // The first failed write to stream() so far, "cannot write TARGET:
  // REASON"; empty while every write succeeded.
  const std::string& write_failure() const { return write_failure_; }

 private:
  bool CopyScratchToStdout(std::string* error);
  bool CommitVersion(std::string* error);
  // The stream's sinks: append to version_ or to standard output, keeping
  // the first failure.
  static ssize_t WriteToVersion(void* self, const char* bytes, size_t size);
  static ssize_t WriteToStdout(void* self, const char* bytes, size_t size);
  // Closes stream_, handing its buffered bytes to the sink. False, with
  // *error set, when a write failed.
  bool CloseStream(std::string* error);

  std::string target_;
  std::string library_path_;
  bbk_output_t* version_ = nullptr;  // the new version of target_, for OpenStream
  std::string write_failure_;        // the first failed write to stream_
  UniqueFd scratch_;                 // what the library writes for "-"
  FILE* stream_ = nullptr;
};

// Flushes what the tool printed to standard output through stdio. False,
// with *error set to "cannot write standard output: REASON", when a byte
// of it could not be written.
bool FlushStandardOutput(std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_OUTPUT_FILE_H_
