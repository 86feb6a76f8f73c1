// A small host program for the crash tests: it links only the shared library
// and dies in the way its first argument names.
//   crash_host null-write | abort | stack-overflow | thread | divide-by-zero |
//              illegal-instruction | breakpoint | two-crashes
#include <bbkconv/bbkconv.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

volatile int g_never = -1;
volatile int g_zero = 0;
int* volatile g_null = nullptr;
std::atomic<bool> g_runner_started{false};
std::atomic<bool> g_go{false};

}  // namespace

extern "C" {

// The sanitizers would stop the write before it faults.
__attribute__((noinline, no_sanitize("undefined", "address"))) void CrashByNullWrite() {
  *g_null = 1;
}

__attribute__((noinline, no_sanitize("undefined"))) int CrashByDivideByZero() { return 7 / g_zero; }

__attribute__((noinline)) void CrashByIllegalInstruction() { __builtin_trap(); }

__attribute__((noinline)) void CrashByBreakpoint() { asm volatile("int3"); }

__attribute__((noinline)) void CrashByAbort() { std::abort(); }

__attribute__((noinline)) int CrashByStackOverflow(int depth) {
  volatile char pad[1024];
  pad[0] = static_cast<char>(depth);
  if (depth == g_never) return 0;
  return CrashByStackOverflow(depth + 1) + pad[0];
}

__attribute__((noinline)) void RunBesideCrash() {
  g_runner_started = true;
  for (;;) usleep(1000);
}

// The crashing thread's own function; the store after the call keeps the
// call from becoming a jump, so this frame stays on the thread's stack.
__attribute__((noinline)) void RunCrashingThread() {
  CrashByNullWrite();
  g_never = -1;
}

__attribute__((noinline)) void CrashInSecondThread() {
  std::thread runner(&RunBesideCrash);
  while (!g_runner_started) usleep(100);
  std::thread crasher(&RunCrashingThread);
  crasher.join();
  runner.join();
}

__attribute__((noinline)) void CrashWhenGo() {
  while (!g_go) {
  }
  CrashByNullWrite();
}

// Two threads fault at nearly the same moment.
__attribute__((noinline)) void CrashInTwoThreads() {
  std::thread first(&CrashWhenGo);
  std::thread second(&CrashWhenGo);
  g_go = true;
  first.join();
  second.join();
}

}  // extern "C"

int main(int argc, char** argv) {
  // A call into the library keeps it among the program's needed libraries.
  SetDebugOutputHandler(nullptr);
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "null-write") == 0) CrashByNullWrite();
  if (std::strcmp(mode, "abort") == 0) CrashByAbort();
  if (std::strcmp(mode, "stack-overflow") == 0) return CrashByStackOverflow(0);
  if (std::strcmp(mode, "thread") == 0) CrashInSecondThread();
  if (std::strcmp(mode, "divide-by-zero") == 0) return CrashByDivideByZero();
  if (std::strcmp(mode, "illegal-instruction") == 0) CrashByIllegalInstruction();
  if (std::strcmp(mode, "breakpoint") == 0) CrashByBreakpoint();
  if (std::strcmp(mode, "two-crashes") == 0) CrashInTwoThreads();
  return 0;
}
