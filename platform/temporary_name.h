// The names of the temporary files that a replacement writes beside its
// target where the file system offers no unnamed ones:
//   temporary := directory "." base ".bbkconv-tmp-" pid "-" n
//   directory: the target's directory part, with its final "/" (empty for none)
//   base: the target's last path component
//   pid: the decimal id of the writing process
//   n: the decimal number, from 0, of the first name that was unused
// A name of this form whose process no longer runs is left from a write
// that was killed; the next replacement of the same target removes it.
#ifndef BBKCONV_PLATFORM_TEMPORARY_NAME_H_
#define BBKCONV_PLATFORM_TEMPORARY_NAME_H_

#include <string>

namespace bbkconv {

// Temporary numbers tried per name: one for each replacement of the same
// target that this process runs at once.
constexpr int kTemporaryNumbers = 1000;

// The directory part of path, with its final "/"; empty when path has none.
std::string DirectoryPartOf(const std::string& path);

// The n-th temporary name of target for the process pid.
std::string TemporaryNameFor(const std::string& target, long pid, int n);

// Removes every temporary of target whose process no longer runs, and
// returns how many it removed. Best effort: a directory that cannot be
// read, or a name that cannot be removed, is passed over.
int RemoveStaleTemporaries(const std::string& target);

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_TEMPORARY_NAME_H_
