/*
 * Finds function names and source lines for stack frames by letting a cloned copy of the process
 * do the work and send text back through a pipe. LookUpSymbols starts RunLookupJob in the copy,
 * where AnswerInCopy writes one line per resolved frame; the parent collects the text until end of
 * file or the timeout, then passes each line to ApplySymbolAnswer. PrepareSymbolLookup must have
 * mapped the stack first, and ReleaseSymbolLookup must not run during a lookup. The static job and
 * answer buffers allow one lookup at a time.
 */
#include "crash/symbol_lookup.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "crash/safe_text.h"

namespace bbkconv {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr std::size_t kMaxAnswer = 256 * 1024;
// Reading debugging information takes deep stacks; the pages are only
// committed when the copy touches them.
constexpr std::size_t kLookupStackSize = 8 * 1024 * 1024;

void* g_lookup_stack = nullptr;

struct LookupJob {
  int fd;
  const StackFrame* frames;
  std::size_t count;
};

// Reads digits up to a required tab and moves the cursor past it. Without a digit, or with another
// terminator, it returns false and leaves cursor and value as they were. Hex digits must be lower
// case, which matches the %llx that writes them.
bool ParseNumber(const char** cursor, int base, uint64_t* value) {
  const char* p = *cursor;
  uint64_t number = 0;
  bool any = false;
  for (;; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9') {
      digit = *p - '0';
    } else if (base == 16 && *p >= 'a' && *p <= 'f') {
      digit = *p - 'a' + 10;
    } else {
      break;
    }
    number = number * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    any = true;
  }
  if (!any || *p != '\t') return false;
  *cursor = p + 1;
  *value = number;
  return true;
}

std::string Demangle(const char* name) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (plain == nullptr) return name;
  std::string text(plain);
  std::free(plain);
  return text;
}

void WriteAnswer(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // A write may take only part of the text, so the loop goes on with the rest; an error gives
    // up.
    const ssize_t wrote = write(fd, p, left);
    if (wrote <= 0) return;
    p += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
}

// Runs in the copy: looks every frame up and writes one answer line each.
// The copy runs on a stack that AddressSanitizer does not know, so its
// no-return bookkeeping is left out here.
[[noreturn]] __attribute__((no_sanitize("address"))) void AnswerInCopy(int fd,
                                                                       const StackFrame* frames,
                                                                       std::size_t count) {
  // The copy inherits the process's signal handlers; with the default actions restored, a fault
  // during the lookup ends the copy instead of entering a handler again.
  for (int signal_number : kFatalSignals) signal(signal_number, SIG_DFL);
  // Debugging information comes from local files only, never from a server.
  unsetenv("DEBUGINFOD_URLS");
  static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo,
                                           nullptr, nullptr};
  Dwfl* dwfl = dwfl_begin(&callbacks);
  // getpid() names the copy itself, whose mappings duplicate those of the crashed process, so the
  // frames' addresses can be looked up unchanged.
  if (dwfl == nullptr || dwfl_linux_proc_report(dwfl, getpid()) != 0 ||
      dwfl_report_end(dwfl, nullptr, nullptr) != 0) {
    _exit(1);
  }
  for (std::size_t i = 0; i < count; ++i) {
    // A return address points after its call; the call itself is one byte back.
    const GElf_Addr pc = frames[i].pc;
    const GElf_Addr lookup = i == 0 ? pc : pc - 1;
    Dwfl_Module* module = dwfl_addrmodule(dwfl, lookup);
    if (module == nullptr) continue;
    GElf_Off offset = 0;
    GElf_Sym symbol;
    const char* name =
        dwfl_module_addrinfo(module, lookup, &offset, &symbol, nullptr, nullptr, nullptr);
    int line = 0;
    const char* file = nullptr;
    Dwfl_Line* source = dwfl_module_getsrc(module, lookup);
    if (source != nullptr) file = dwfl_lineinfo(source, nullptr, &line, nullptr, nullptr, nullptr);
    if (name == nullptr && file == nullptr) continue;
    char number[64];
    std::string answer = std::to_string(i) + "\t";
    // lookup - offset is the symbol's start, and the displacement is counted from the real pc. For
    // an outer frame with pc 0x1005, lookup is 0x1004 and offset 4, so the start is 0x1000 and the
    // displacement 5.
    std::snprintf(number, sizeof(number), "%llx",
                  static_cast<unsigned long long>(pc - (lookup - offset)));
    answer += std::string(name != nullptr ? number : "") + "\t";
    answer += std::to_string(file != nullptr && line > 0 ? line : 0) + "\t";
    answer += (name != nullptr ? Demangle(name) : std::string()) + "\t";
    answer += (file != nullptr ? file : "");
    // The reader splits the answers at line feeds, so one inside a name or path would break a line
    // in two.
    for (char& c : answer) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    WriteAnswer(fd, answer + "\n");
  }
  _exit(0);
}

__attribute__((no_sanitize("address"))) int RunLookupJob(void* argument) {
  const LookupJob* job = static_cast<const LookupJob*>(argument);
  AnswerInCopy(job->fd, job->frames, job->count);
}

long MillisecondsSince(const struct timespec& start) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond part may be negative: from 1.9 s to 3.1 s gives 2000 - 800 = 1200.
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

void CopyField(const char* from, const char* end, char* out, std::size_t capacity) {
  SafeText text(out, capacity);
  text.Append(from, static_cast<std::size_t>(end - from));
}

}  // namespace

void ApplySymbolAnswer(const char* line, StackFrame* frames, std::size_t count) {
  const char* p = line;
  uint64_t index = 0;
  uint64_t line_number = 0;
  if (!ParseNumber(&p, 10, &index) || index >= count) return;
  uint64_t displacement = 0;
  const bool has_symbol = *p != '\t';
  if (has_symbol && !ParseNumber(&p, 16, &displacement)) return;
  if (!has_symbol) ++p;
  if (!ParseNumber(&p, 10, &line_number)) return;
  const char* symbol_end = std::strchr(p, '\t');
  if (symbol_end == nullptr) return;
  StackFrame& frame = frames[index];
  if (has_symbol && symbol_end > p) {
    CopyField(p, symbol_end, frame.symbol, sizeof(frame.symbol));
    frame.displacement = displacement;
    frame.has_symbol = true;
  }
  const char* file = symbol_end + 1;
  if (line_number > 0 && *file != '\0') {
    CopyField(file, file + SafeLength(file), frame.source_file, sizeof(frame.source_file));
    frame.line = static_cast<uint32_t>(line_number);
    frame.has_line = true;
  }
}

void PrepareSymbolLookup() {
  if (g_lookup_stack != nullptr) return;
  void* stack = mmap(nullptr, kLookupStackSize, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (stack != MAP_FAILED) g_lookup_stack = stack;
}

void ReleaseSymbolLookup() {
  if (g_lookup_stack == nullptr) return;
  munmap(g_lookup_stack, kLookupStackSize);
  g_lookup_stack = nullptr;
}

void LookUpSymbols(StackFrame* frames, std::size_t count, int timeout_ms) {
  int pipe_ends[2];
  if (count == 0 || g_lookup_stack == nullptr || pipe2(pipe_ends, O_CLOEXEC) != 0) return;
  // A bare clone runs no fork handlers, which could wait for locks that the
  // stopped threads hold; the copy runs on its own stack, as the handler's
  // may be a small signal stack. It sends no SIGCHLD at its end, so no
  // handler of the host sees it.
  static LookupJob job;
  // The stack grows downward, so clone below receives the upper end of the mapping.
  job = LookupJob{pipe_ends[1], frames, count};
  const pid_t child =
      clone(&RunLookupJob, static_cast<char*>(g_lookup_stack) + kLookupStackSize, 0, &job);
  // The parent must drop its own write end, or read would never report end of file after the copy
  // exits.
  close(pipe_ends[1]);
  if (child < 0) {
    close(pipe_ends[0]);
    return;
  }
  static char answer[kMaxAnswer];
  std::size_t used = 0;
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  bool finished = false;
  while (used + 1 < sizeof(answer)) {
    const long left = timeout_ms - MillisecondsSince(start);
    if (left <= 0) break;
    struct pollfd wait_for = {pipe_ends[0], POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check above.
    if (poll(&wait_for, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t got = read(pipe_ends[0], answer + used, sizeof(answer) - 1 - used);
    if (got <= 0) {
      finished = got == 0;
      break;
    }
    used += static_cast<std::size_t>(got);
  }
  close(pipe_ends[0]);
  // Without an end of file (timeout, read error or full buffer) the copy may still be running, and
  // the wait below has no time limit of its own.
  if (!finished) kill(child, SIGKILL);
  // __WALL is needed because a plain waitpid does not wait for a child that was cloned without
  // SIGCHLD.
  waitpid(child, nullptr, __WALL);
  answer[used] = '\0';
  // Only complete lines count; a cut last line is dropped.
  char* line = answer;
  for (char* end = std::strchr(line, '\n'); end != nullptr; end = std::strchr(line, '\n')) {
    *end = '\0';
    ApplySymbolAnswer(line, frames, count);
    line = end + 1;
  }
}

}  // namespace bbkconv
