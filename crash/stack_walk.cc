#include "crash/stack_walk.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <cstring>

namespace bbkconv {

std::size_t WalkStack(const ucontext_t* context, StackFrame* frames, std::size_t max_frames) {
  // On x86_64 the unwinder's context is the signal's ucontext_t; it reads but
  // does not change it, so a copy keeps the caller's context untouched.
  static ucontext_t copy;
  std::memcpy(&copy, context, sizeof(copy));
  unw_cursor_t cursor;
  if (unw_init_local2(&cursor, reinterpret_cast<unw_context_t*>(&copy), UNW_INIT_SIGNAL_FRAME) !=
      0) {
    return 0;
  }
  std::size_t count = 0;
  while (count < max_frames) {
    StackFrame& frame = frames[count];
    unw_word_t pc = 0;
    unw_word_t fp = 0;
    if (unw_get_reg(&cursor, UNW_REG_IP, &pc) != 0 || pc == 0) break;
    unw_get_reg(&cursor, UNW_X86_64_RBP, &fp);
    frame.pc = pc;
    frame.frame_pointer = fp;
    unw_word_t offset = 0;
    frame.has_symbol =
        unw_get_proc_name(&cursor, frame.symbol, sizeof(frame.symbol), &offset) == 0 &&
        frame.symbol[0] != '\0';
    frame.displacement = offset;
    frame.has_line = false;
    ++count;
    if (unw_step(&cursor) <= 0) break;
  }
  return count;
}

}  // namespace bbkconv
