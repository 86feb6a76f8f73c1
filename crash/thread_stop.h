// Stops the other threads of the crashing process before anything is written.
// Each thread gets a real-time signal whose handler parks it, keeping its
// registers as they were where it was interrupted. Async-signal-safe.
#ifndef BBKCONV_CRASH_THREAD_STOP_H_
#define BBKCONV_CRASH_THREAD_STOP_H_

#include <ucontext.h>

#include <cstddef>
#include <cstdint>

namespace bbkconv {

struct StoppedThread {
  int32_t thread_id;
  const ucontext_t* context;  // valid while the thread stays parked
};

constexpr std::size_t kMaxStoppedThreads = 256;
constexpr int kStopWaitMilliseconds = 1000;

// The calling thread's id.
int32_t CurrentThreadId();

// Parks every thread of the process except self, waiting at most
// kStopWaitMilliseconds for them. Fills out with at most max threads that
// parked and returns their number; a thread that blocks the stop signal is
// left out. Runs once per process.
std::size_t StopOtherThreads(int32_t self, StoppedThread* out, std::size_t max);

// Lets the parked threads go on (used when no report could be written).
void ReleaseStoppedThreads();

// Waits until ReleaseStoppedThreads is called.
void WaitForRelease();

}  // namespace bbkconv

#endif  // BBKCONV_CRASH_THREAD_STOP_H_
