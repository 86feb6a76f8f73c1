/*
 * Parks the process's other threads and collects their register contexts. StopOtherThreads
 * installs the handler, signals the listed threads and waits; each handler claims a slot through
 * g_arrived, publishes its context there and sleeps until g_release is set. The counter, slots and
 * release flag are static and never reset, so the sequence works once per process.
 */
#include "crash/thread_stop.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace bbkconv {
namespace {

struct ThreadSlot {
  // Stored last with release order, so a reader that sees 1 also sees the other two fields.
  std::atomic<int> ready;
  int32_t thread_id;
  const ucontext_t* context;
};

ThreadSlot g_slots[kMaxStoppedThreads];
std::atomic<int> g_arrived{0};
std::atomic<bool> g_release{false};
// getdents64 records are 8-byte aligned.
alignas(8) char g_task_entries[16 * 1024];

// The host keeps this signal for itself at any other time: the stop handler
// is put in place only while a report is being written.
int StopSignal() { return SIGRTMIN + 7; }

void SleepMilliseconds(long milliseconds) {
  struct timespec delay = {0, milliseconds * 1000000L};
  nanosleep(&delay, nullptr);
}

void HandleStopSignal(int, siginfo_t*, void* context) {
  // The increment gives each thread its own index, so no two share a slot. Index 256 and up get no
  // slot but still park.
  const int index = g_arrived.fetch_add(1);
  if (index >= 0 && static_cast<std::size_t>(index) < kMaxStoppedThreads) {
    ThreadSlot& slot = g_slots[index];
    slot.thread_id = CurrentThreadId();
    slot.context = static_cast<const ucontext_t*>(context);
    slot.ready.store(1, std::memory_order_release);
  }
  // The context lies in this handler's signal frame; returning would invalidate it and resume the
  // thread.
  WaitForRelease();
}

// "." and ".." give 0, which the caller skips; "412" builds up as 4, 41, 412.
int32_t ParseThreadId(const char* name) {
  int32_t value = 0;
  if (*name == '\0') return 0;
  for (; *name != '\0'; ++name) {
    if (*name < '0' || *name > '9') return 0;
    value = value * 10 + (*name - '0');
  }
  return value;
}

// Sends the stop signal to every thread listed in /proc/self/task but self.
int SignalOtherThreads(int32_t self) {
  const pid_t pid = getpid();
  int sent = 0;
  const int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  long got;
  while ((got = syscall(SYS_getdents64, fd, g_task_entries, sizeof(g_task_entries))) > 0) {
    for (long at = 0; at < got;) {
      const struct dirent64* entry = reinterpret_cast<const dirent64*>(g_task_entries + at);
      const int32_t thread = ParseThreadId(entry->d_name);
      // A thread that has exited since the listing makes tgkill fail and is not counted, so the
      // wait does not expect it.
      if (thread > 0 && thread != self && syscall(SYS_tgkill, pid, thread, StopSignal()) == 0) {
        ++sent;
      }
      at += entry->d_reclen;
    }
  }
  close(fd);
  return sent;
}

}  // namespace

int32_t CurrentThreadId() { return static_cast<int32_t>(syscall(SYS_gettid)); }

std::size_t StopOtherThreads(int32_t self, StoppedThread* out, std::size_t max) {
  struct sigaction stop;
  std::memset(&stop, 0, sizeof(stop));
  stop.sa_sigaction = &HandleStopSignal;
  stop.sa_flags = SA_SIGINFO | SA_RESTART;
  sigfillset(&stop.sa_mask);
  // Must precede the first signal: a real-time signal's default action ends the process.
  sigaction(StopSignal(), &stop, nullptr);

  const int sent = SignalOtherThreads(self);
  // Ends early once all signalled threads have arrived, otherwise after 1000 sleeps of at least 1
  // ms.
  for (int waited = 0; waited < kStopWaitMilliseconds && g_arrived.load() < sent; ++waited) {
    SleepMilliseconds(1);
  }
  std::size_t count = 0;
  const int arrived = g_arrived.load();
  for (int i = 0; i < arrived && static_cast<std::size_t>(i) < kMaxStoppedThreads; ++i) {
    if (count == max) break;
    // A thread raises g_arrived before it fills its slot, so a counted slot may still be
    // incomplete.
    if (g_slots[i].ready.load(std::memory_order_acquire) != 1) continue;
    out[count++] = StoppedThread{g_slots[i].thread_id, g_slots[i].context};
  }
  return count;
}

void ReleaseStoppedThreads() { g_release.store(true, std::memory_order_release); }

void WaitForRelease() {
  while (!g_release.load(std::memory_order_acquire)) SleepMilliseconds(10);
}

}  // namespace bbkconv
