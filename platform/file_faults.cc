#include "platform/file_faults.h"

#include <algorithm>

namespace bbkconv {
namespace {

FileFaultPlan* g_plan = nullptr;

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
    case FileOperation::kSetMode:
      return "chmod";
    case FileOperation::kRename:
      return "rename";
  }
  return "?";
}

void SetFileFaultPlan(FileFaultPlan* plan) { g_plan = plan; }

bool InjectedFailure(FileOperation op) {
  if (g_plan == nullptr) return false;
  const int64_t index = static_cast<int64_t>(g_plan->performed.size());
  g_plan->performed.push_back(op);
  if (index != g_plan->fail_at) return false;
  ++g_plan->failures;
  errno = g_plan->error;
  return true;
}

size_t InjectedWriteLimit(size_t size) {
  if (g_plan == nullptr || g_plan->free_bytes < 0) return size;
  const size_t stored = std::min(size, static_cast<size_t>(g_plan->free_bytes));
  g_plan->free_bytes -= static_cast<int64_t>(stored);
  if (stored < size) {
    ++g_plan->failures;
    errno = ENOSPC;
  }
  return stored;
}

}  // namespace bbkconv
