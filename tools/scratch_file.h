// Scratch files of the tool: unnamed files in the temporary directory
// ($TMPDIR, else /tmp), gone with their last descriptor, so that a tool
// that is killed leaves nothing behind. The library reaches one by the
// descriptor's entry in /proc.
#ifndef BBKCONV_TOOLS_SCRATCH_FILE_H_
#define BBKCONV_TOOLS_SCRATCH_FILE_H_

#include <string>

#include "unique_fd.h"

namespace bbkconv {
namespace tools {

// The directory scratch files go to.
std::string TempDirectory();

// An unnamed file in TempDirectory(), open for reading and writing; where
// the file system has no unnamed files, one whose name is removed at once.
// Not open (errno set) when neither can be made.
UniqueFd OpenScratch();

// The path under which fd's file opens anew.
std::string DescriptorPath(const UniqueFd& fd);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_SCRATCH_FILE_H_
