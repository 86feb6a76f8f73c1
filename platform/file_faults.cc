/*
 * Makes file operations fail on demand, driven by one process-wide plan. With no plan installed,
 * the queries report no failure and leave write sizes whole. An installed plan records the
 * operations, picks the one to fail and holds the free space left; an injected failure sets errno
 * as a system call would.
 */
#include "platform/file_faults.h"

#include <algorithm>
#include <atomic>

namespace bbkconv {
namespace {

// Atomic, so that threads that never install a plan read it without a race
// while others run.
std::atomic<FileFaultPlan*> g_plan{nullptr};

// The installed plan, or null.
FileFaultPlan* Plan() { return g_plan.load(std::memory_order_acquire); }

}  // namespace

const char* FileOperationName(FileOperation op) {
  switch (op) {
    case FileOperation::kOpen:
      return "open";
    case FileOperation::kSeek:
      return "seek";
    case FileOperation::kRead:
      return "read";
    case FileOperation::kWrite:
      return "write";
    case FileOperation::kFlush:
      return "flush";
    case FileOperation::kSync:
      return "fsync";
    case FileOperation::kClose:
      return "close";
    case FileOperation::kTruncate:
      return "truncate";
    case FileOperation::kSetMode:
      return "chmod";
    case FileOperation::kLink:
      return "link";
    case FileOperation::kRename:
      return "rename";
  }
  return "?";
}

// The release store pairs with the acquire load in Plan, so a thread that sees the plan also sees
// its earlier setup. The plan is not owned and must outlive its installation.
void SetFileFaultPlan(FileFaultPlan* plan) { g_plan.store(plan, std::memory_order_release); }

bool InjectedFailure(FileOperation op) {
  FileFaultPlan* plan = Plan();
  if (plan == nullptr) return false;
  // Positions count from 0: fail_at 2 lets two operations pass and fails the third.
  const int64_t index = static_cast<int64_t>(plan->performed.size());
  plan->performed.push_back(op);
  if (index != plan->fail_at) return false;
  ++plan->failures;
  errno = plan->error;
  return true;
}

// With free_bytes 10, a write of 8 stores 8; the next stores 2 and sets ENOSPC.
size_t InjectedWriteLimit(size_t size) {
  FileFaultPlan* plan = Plan();
  if (plan == nullptr || plan->free_bytes < 0) return size;
  const size_t stored = std::min(size, static_cast<size_t>(plan->free_bytes));
  plan->free_bytes -= static_cast<int64_t>(stored);
  if (stored < size) {
    ++plan->failures;
    errno = ENOSPC;
  }
  return stored;
}

bool InjectedNoUnnamedTemporaries() {
  const FileFaultPlan* plan = Plan();
  if (plan == nullptr || plan->unnamed_temporaries) return false;
  errno = EOPNOTSUPP;
  return true;
}

}  // namespace bbkconv
