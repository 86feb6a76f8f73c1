/*
 * Forks a child that lowers its own RLIMIT_AS, makes the call and sends the raw bytes of the
 * result, then the captured log, through a pipe. The parent drains the pipe, reaps the child and
 * fills in result and log only after exit code 0. Exit codes 2 and 3 mark a cap that could not be
 * set and a report that could not be sent.
 */
#include "tests/memory/limited_call.h"

#include <bbkconv/debug_output.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace bbkconv_test {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The child's captured lines. A fixed buffer, so that capturing takes no
// memory while the call is short of it; lines past its end are cut.
constexpr size_t kLogCapacity = 32768;
char g_log[kLogCapacity];
size_t g_log_length = 0;

// The length never passes kLogCapacity, so room cannot wrap: with 32760 bytes held, a 20-byte line
// keeps its first 8.
void CaptureIntoFixedBuffer(const char* text) {
  const size_t length = std::strlen(text);
  const size_t room = kLogCapacity - g_log_length;
  const size_t taken = length < room ? length : room;
  std::memcpy(g_log + g_log_length, text, taken);
  g_log_length += taken;
}

// The process's address space in bytes, VmSize of /proc/self/status.
size_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string field;
  while (status >> field) {
    if (field == "VmSize:") {
      size_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  // Zero means the field was not found; RunChild then exits without making the call.
  return 0;
}

bool WriteAll(int fd, const void* bytes, size_t length) {
  const char* p = static_cast<const char*>(bytes);
  while (length > 0) {
    // A pipe may take only part of the bytes, so the rest is offered again.
    const ssize_t written = write(fd, p, length);
    if (written <= 0) return false;
    p += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

[[noreturn]] void RunChild(int fd, size_t headroom, const std::function<int64_t()>& call) {
  g_log_length = 0;
  SetDebugOutputHandler(&CaptureIntoFixedBuffer);
  const size_t in_use = AddressSpaceInUse();
  rlimit cap{};
  cap.rlim_cur = cap.rlim_max = in_use + headroom;
  if (in_use == 0 || setrlimit(RLIMIT_AS, &cap) != 0) _exit(2);
  const int64_t result = call();
  const bool sent = WriteAll(fd, &result, sizeof(result)) && WriteAll(fd, g_log, g_log_length);
  // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would run
  // and flush here too.
  _exit(sent ? 0 : 3);
}

}  // namespace

bool AddressSpaceCapsWork() { return !kSanitized; }

LimitedCallOutcome RunWithAddressSpaceCap(size_t headroom, const std::function<int64_t()>& call) {
  LimitedCallOutcome outcome;
  int fds[2];
  if (pipe(fds) != 0) return outcome;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    RunChild(fds[1], headroom, call);
  }
  // While the parent held this write end, read would never see end of file.
  close(fds[1]);
  std::string received;
  char chunk[4096];
  ssize_t n = 0;
  // Drained before waitpid: a child blocked on a full pipe would never exit.
  while (child > 0 && (n = read(fds[0], chunk, sizeof(chunk))) > 0) {
    received.append(chunk, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return outcome;
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (WIFEXITED(status) && outcome.exit_code == 0 && received.size() >= sizeof(int64_t)) {
    std::memcpy(&outcome.result, received.data(), sizeof(int64_t));
    outcome.log = received.substr(sizeof(int64_t));
    outcome.reported = true;
  }
  return outcome;
}

}  // namespace bbkconv_test
