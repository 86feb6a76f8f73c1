// A seam through which tests make the file operations of File and
// FileReplacement fail as a failing or full disk would: the k-th operation
// of a call, or every write once the disk is full (ENOSPC); and through
// which they take unnamed temporary files away, as a file system without
// them would. It exists only in the test program: linked with ld --wrap, it
// stands in front of each call of platform/file_calls.h, so the shipped
// library neither holds nor consults it.
#ifndef BBKCONV_TESTS_PLATFORM_FILE_FAULTS_H_
#define BBKCONV_TESTS_PLATFORM_FILE_FAULTS_H_

#include <cerrno>
#include <cstdint>
#include <vector>

namespace bbkconv {

enum class FileOperation {
  kOpen,  // opening or creating a file
  kSeek,  // seeking, finding a length
  kRead,
  kWrite,
  kFlush,
  kSync,  // putting the data on the storage device
  kClose,
  kTruncate,  // dropping a file's content
  kSetMode,   // giving a file its permission bits
  kLink,      // giving an unnamed file the name of a new target
  kRename,    // putting a new version over the target
};

// The text of op ("open", "write", ...), for test messages.
const char* FileOperationName(FileOperation op);

struct FileFaultPlan {
  // The operation that fails, counted from 0 in the order they run; -1 for
  // none.
  int64_t fail_at = -1;
  // The errno of the failing operation.
  int error = EIO;
  // Bytes that writes may still store before the disk is full; -1 for no
  // limit. A write beyond it stores what fits and fails with ENOSPC.
  int64_t free_bytes = -1;
  // False: creating an unnamed temporary file fails with EOPNOTSUPP, so
  // replacements use named ones. Not counted as an operation.
  bool unnamed_temporaries = true;

  // Filled while the plan is installed: every operation in the order it ran
  // (failing ones included), and the number that failed.
  std::vector<FileOperation> performed;
  int64_t failures = 0;
};

// Installs plan, or removes it for null. Process-wide: while a plan is
// installed, only one thread may do file operations; threads that run while
// none is installed are not affected. The plan must outlive its
// installation.
void SetFileFaultPlan(FileFaultPlan* plan);

}  // namespace bbkconv

#endif  // BBKCONV_TESTS_PLATFORM_FILE_FAULTS_H_
