// Walks the call stack of an interrupted thread from its signal context with
// libunwind's local unwinder, which is safe to use in a signal handler.
#ifndef BBKCONV_CRASH_STACK_WALK_H_
#define BBKCONV_CRASH_STACK_WALK_H_

#include <ucontext.h>

#include <cstddef>
#include <cstdint>

namespace bbkconv {

struct StackFrame {
  uint64_t pc;
  uint64_t frame_pointer;
  bool has_symbol;
  uint64_t displacement;  // pc - start of the symbol
  char symbol[1024];
  bool has_line;
  uint32_t line;
  char source_file[512];
};

constexpr std::size_t kMaxStackFrames = 64;

// Fills frames with at most max_frames frames, innermost first, and returns
// their number. The walk ends where a step fails or at the outermost frame.
// REQUIRES: context is the context a signal handler received on this thread.
std::size_t WalkStack(const ucontext_t* context, StackFrame* frames, std::size_t max_frames);

}  // namespace bbkconv

#endif  // BBKCONV_CRASH_STACK_WALK_H_
