/*
 * Decides for each wrapped file call whether it runs, fails or, for a write, stores only a part.
 * The wrappers report their operation to InjectedFailure, which records it in the installed plan
 * and compares its position with fail_at. On a match the wrapper returns its error value with
 * errno set and, except for close, skips the real call. With no plan installed every call passes
 * straight through. Only the pointer to the plan is atomic; the plan's own fields are changed
 * without a lock.
 */
#include "tests/platform/file_faults.h"

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "platform/file_calls.h"

namespace bbkconv {
namespace {

// Atomic, so that threads that never install a plan read it without a race
// while others run.
std::atomic<FileFaultPlan*> g_plan{nullptr};

// The installed plan, or null.
FileFaultPlan* Plan() { return g_plan.load(std::memory_order_acquire); }

// Counts op; true, with errno set, when the plan makes it fail.
bool InjectedFailure(FileOperation op) {
  FileFaultPlan* plan = Plan();
  if (plan == nullptr) return false;
  // The index is taken before the operation is appended, so the first one is 0 and fail_at = 2
  // fails the third. A fail_at of -1 matches no index. Appending before the comparison keeps
  // failing operations in the record.
  const int64_t index = static_cast<int64_t>(plan->performed.size());
  plan->performed.push_back(op);
  if (index != plan->fail_at) return false;
  ++plan->failures;
  errno = plan->error;
  return true;
}

// For a write of size bytes (already counted): how many the disk stores;
// fewer than size when it is full, counted as a failure.
size_t InjectedWriteLimit(size_t size) {
  FileFaultPlan* plan = Plan();
  if (plan == nullptr || plan->free_bytes < 0) return size;
  // Negative limits have returned above, so the cast keeps the value. With 3 bytes free, a write
  // of 5 stores 3 and counts a failure; a following write of 1 stores 0 and counts another. A
  // write of 0 bytes is never a failure, even on a full disk.
  const size_t stored = std::min(size, static_cast<size_t>(plan->free_bytes));
  plan->free_bytes -= static_cast<int64_t>(stored);
  if (stored < size) ++plan->failures;
  return stored;
}

// True, with errno EOPNOTSUPP, when the plan takes unnamed temporary files
// away.
bool InjectedNoUnnamedTemporaries() {
  const FileFaultPlan* plan = Plan();
  if (plan == nullptr || plan->unnamed_temporaries) return false;
  errno = EOPNOTSUPP;
  return true;
}

}  // namespace

// The switch has no default, so a compiler can warn when an enumerator is added without a name. A
// value outside the enumeration gives "?".
const char* FileOperationName(FileOperation op) {
  switch (op) {
    case FileOperation::kOpen: return "open";
    case FileOperation::kSeek: return "seek";
    case FileOperation::kRead: return "read";
    case FileOperation::kWrite: return "write";
    case FileOperation::kFlush: return "flush";
    case FileOperation::kSync: return "fsync";
    case FileOperation::kClose: return "close";
    case FileOperation::kTruncate: return "truncate";
    case FileOperation::kSetMode: return "chmod";
    case FileOperation::kLink: return "link";
    case FileOperation::kRename: return "rename";
  }
  return "?";
}

// The release store pairs with the acquire load in Plan(), so a thread that sees the pointer also
// sees the fields set before the plan was installed.
void SetFileFaultPlan(FileFaultPlan* plan) { g_plan.store(plan, std::memory_order_release); }

}  // namespace bbkconv

// The stand-ins that --wrap puts in front of the library's file calls: each
// counts its operation and fails where the plan says, else makes the call.
using bbkconv::FileOperation;
using bbkconv::InjectedFailure;

extern "C" {

// With ld --wrap, calls to a wrapped symbol go to its __wrap_ version, and the __real_ name
// reaches the library's own function. C linkage keeps these names unmangled, but it also drops the
// parameter types from them, so the linker would not notice a signature that differs from
// platform/file_calls.h.
std::FILE* __real_bbkconv_io_open_stream(const char* path, const char* mode);
int __real_bbkconv_io_seek(std::FILE* stream, off_t offset, int whence);
size_t __real_bbkconv_io_read_all(std::FILE* stream, void* data, size_t size);
size_t __real_bbkconv_io_write_all(std::FILE* stream, const void* data, size_t size);
int __real_bbkconv_io_truncate(std::FILE* stream);
int __real_bbkconv_io_cut_at_position(std::FILE* stream);
int __real_bbkconv_io_flush(std::FILE* stream);
int __real_bbkconv_io_sync(std::FILE* stream);
int __real_bbkconv_io_close(std::FILE* stream);
int __real_bbkconv_io_open_existing(const char* path, bool read_too);
int __real_bbkconv_io_open_unnamed(const char* directory, mode_t mode);
int __real_bbkconv_io_open_named_temporary(const std::string& target, mode_t mode,
                                           std::string* name);
int __real_bbkconv_io_set_mode(int fd, mode_t mode);
int __real_bbkconv_io_link_new_target(int fd, const std::string& name);
int __real_bbkconv_io_rename(const char* from, const char* to);

std::FILE* __wrap_bbkconv_io_open_stream(const char* path, const char* mode) {
  if (InjectedFailure(FileOperation::kOpen)) return nullptr;
  return __real_bbkconv_io_open_stream(path, mode);
}

int __wrap_bbkconv_io_seek(std::FILE* stream, off_t offset, int whence) {
  if (InjectedFailure(FileOperation::kSeek)) return -1;
  return __real_bbkconv_io_seek(stream, offset, whence);
}

size_t __wrap_bbkconv_io_read_all(std::FILE* stream, void* data, size_t size) {
  if (InjectedFailure(FileOperation::kRead)) return 0;
  return __real_bbkconv_io_read_all(stream, data, size);
}

size_t __wrap_bbkconv_io_write_all(std::FILE* stream, const void* data, size_t size) {
  // An injected failure stores nothing and leaves free_bytes as it was; the limit below applies
  // only to writes that get past it.
  if (InjectedFailure(FileOperation::kWrite)) return 0;
  // A full disk stores what fits and no more.
  const size_t storable = bbkconv::InjectedWriteLimit(size);
  const size_t written = __real_bbkconv_io_write_all(stream, data, storable);
  // Set after the real write, which could otherwise overwrite errno. The caller sees a short count
  // together with ENOSPC.
  if (storable < size) errno = ENOSPC;
  return written;
}

int __wrap_bbkconv_io_truncate(std::FILE* stream) {
  if (InjectedFailure(FileOperation::kTruncate)) return -1;
  return __real_bbkconv_io_truncate(stream);
}

// Counts as the same kTruncate as the wrapper above, so a plan's record does not tell the two
// apart.
int __wrap_bbkconv_io_cut_at_position(std::FILE* stream) {
  if (InjectedFailure(FileOperation::kTruncate)) return -1;
  return __real_bbkconv_io_cut_at_position(stream);
}

int __wrap_bbkconv_io_flush(std::FILE* stream) {
  if (InjectedFailure(FileOperation::kFlush)) return EOF;
  return __real_bbkconv_io_flush(stream);
}

int __wrap_bbkconv_io_sync(std::FILE* stream) {
  if (InjectedFailure(FileOperation::kSync)) return -1;
  return __real_bbkconv_io_sync(stream);
}

int __wrap_bbkconv_io_close(std::FILE* stream) {
  // A failing close still releases the stream.
  const bool injected = InjectedFailure(FileOperation::kClose);
  const int saved_error = errno;
  const int result = __real_bbkconv_io_close(stream);
  if (!injected) return result;
  errno = saved_error;
  return EOF;
}

int __wrap_bbkconv_io_open_existing(const char* path, bool read_too) {
  if (InjectedFailure(FileOperation::kOpen)) return -1;
  return __real_bbkconv_io_open_existing(path, read_too);
}

int __wrap_bbkconv_io_open_unnamed(const char* directory, mode_t mode) {
  // The order matters: when unnamed temporaries are taken away, the call returns before
  // InjectedFailure runs. It then leaves no entry in the record and uses up no index, so fail_at
  // counts on from the next operation.
  if (bbkconv::InjectedNoUnnamedTemporaries() || InjectedFailure(FileOperation::kOpen)) return -1;
  return __real_bbkconv_io_open_unnamed(directory, mode);
}

int __wrap_bbkconv_io_open_named_temporary(const std::string& target, mode_t mode,
                                           std::string* name) {
  if (InjectedFailure(FileOperation::kOpen)) return -1;
  return __real_bbkconv_io_open_named_temporary(target, mode, name);
}

int __wrap_bbkconv_io_set_mode(int fd, mode_t mode) {
  if (InjectedFailure(FileOperation::kSetMode)) return -1;
  return __real_bbkconv_io_set_mode(fd, mode);
}

int __wrap_bbkconv_io_link_new_target(int fd, const std::string& name) {
  if (InjectedFailure(FileOperation::kLink)) return -1;
  return __real_bbkconv_io_link_new_target(fd, name);
}

// An injected failure returns before the real rename, so the target keeps its old content.
int __wrap_bbkconv_io_rename(const char* from, const char* to) {
  if (InjectedFailure(FileOperation::kRename)) return -1;
  return __real_bbkconv_io_rename(from, to);
}

}  // extern "C"
