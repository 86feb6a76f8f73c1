/*
 * Turns a fatal signal into a text report and a minidump, both named from the executable's path,
 * the local time and the thread id. The CrashReporter constructor fills one static ReporterState
 * with the facts and buffers, then installs HandleFatalSignal, which works from that state. The
 * first thread to clear the armed flag stops the others, tries to write both files and restores
 * the former handlers; it then ends the process or, when no file could be created, releases the
 * others and forwards the signal. The destructor takes the handlers down before it releases what
 * they use.
 */
#include "crash/crash_reporter.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "crash/minidump_writer.h"
#include "crash/process_maps.h"
#include "crash/report_text.h"
#include "crash/safe_text.h"
#include "crash/stack_walk.h"
#include "crash/symbol_lookup.h"
#include "crash/system_text.h"
#include "crash/text_report.h"
#include "crash/thread_stop.h"

namespace bbkconv {
namespace {

// A signal's position here is also its index in ReporterState::previous.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr std::size_t kFatalSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
// The process ends with exit code -1, which the system keeps as 255.
constexpr int kReportExitStatus = 255;
constexpr std::size_t kAltStackSize = 256 * 1024;
constexpr int kSymbolLookupMilliseconds = 2000;
constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxReport = 256 * 1024;

// Everything the handler uses, prepared when the reporter is installed.
struct ReporterState {
  std::atomic<bool> installed;
  std::atomic<bool> armed;
  struct sigaction previous[kFatalSignalCount];
  void* alt_stack;
  long utc_offset;
  char exe_path[kMaxPath];
  char os_text[1024];
  char processor_text[1024];
  DumpSystem system;
  ProcessMaps maps;
  StackFrame frames[kMaxStackFrames];
  StoppedThread stopped[kMaxStoppedThreads];
  DumpThread dump_threads[kMaxStoppedThreads + 1];
  char report[kMaxReport];
  char base_name[kMaxBaseNameLength + 1];
  char file_name[kMaxBaseNameLength + 8];
};

ReporterState& State() {
  // The constructor makes the first call, so the static is initialized before the handler can run.
  static ReporterState state;
  return state;
}

CivilTime LocalTimeNow() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // Uses the offset saved at install because localtime_r is not async-signal-safe.
  return CivilFromSeconds(static_cast<int64_t>(now.tv_sec) + State().utc_offset);
}

int CreateOutput(const char* base_name, const char* extension) {
  ReporterState& state = State();
  // Only file_name is rewritten, so base_name can serve the second extension too; its 8 extra
  // characters hold a four-character extension and the terminator.
  SafeText name(state.file_name, sizeof(state.file_name));
  name.Append(base_name);
  name.Append(extension);
  return open(state.file_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void CloseOutput(int fd) {
  fsync(fd);
  close(fd);
}

// Writes the report and the dump; false when neither file could be created.
bool WriteReports(const siginfo_t* info, const ucontext_t* context, int32_t thread_id,
                  std::size_t parked) {
  ReporterState& state = State();
  const CivilTime time = LocalTimeNow();
  // Without the executable's path there is no place for the report.
  if (state.exe_path[0] == '\0') return false;
  SafeText base_name(state.base_name, sizeof(state.base_name));
  if (!FormatReportBaseName(state.exe_path, time, thread_id, &base_name)) return false;
  // Loaded now rather than at install, so that mappings made since then are included.
  state.maps.Load();
  const uint64_t pc = static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]);
  const uint64_t sp = static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RSP]);
  const uint64_t data_address = reinterpret_cast<uint64_t>(info->si_addr);
  const bool overflow = info->si_signo == SIGSEGV && IsStackOverflowFault(data_address, sp);

  bool created = false;
  const int report = CreateOutput(state.base_name, ".rpt");
  if (report >= 0) {
    created = true;
    ReportInputs inputs;
    inputs.time = time;
    inputs.exe_path = state.exe_path;
    inputs.os_text = state.os_text;
    inputs.processor_text = state.processor_text;
    inputs.memory = ReadMemoryFigures();
    inputs.exception = NameFatalSignal(info->si_signo, info->si_code, overflow);
    // The text report gives the instruction pointer here, while the dump's exception record
    // carries data_address.
    inputs.fault_address = pc;
    inputs.maps = &state.maps;
    inputs.frames = state.frames;
    inputs.frame_count = WalkStack(context, state.frames, kMaxStackFrames);
    LookUpSymbols(state.frames, inputs.frame_count, kSymbolLookupMilliseconds);
    SafeText text(state.report, sizeof(state.report));
    FormatTextReport(inputs, &text);
    WriteAll(report, text.data(), text.size());
    CloseOutput(report);
  }

  // Tried even when the report could not be created: either file alone makes the call a success.
  const int dump = CreateOutput(state.base_name, ".dmp");
  if (dump >= 0) {
    created = true;
    std::size_t count = 0;
    // The crashing thread takes slot 0 and the parked ones follow: with 3 parked, count ends at 4.
    state.dump_threads[count++] = DumpThread{thread_id, context};
    for (std::size_t i = 0; i < parked; ++i) {
      state.dump_threads[count++] =
          DumpThread{state.stopped[i].thread_id, state.stopped[i].context};
    }
    const DumpException exception{info->si_signo, info->si_code, data_address};
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    WriteMinidump(dump, state.maps, state.system, exception, state.dump_threads, count,
                  static_cast<uint32_t>(now.tv_sec));
    CloseOutput(dump);
  }
  return created;
}

std::size_t SignalIndex(int signal_number) {
  for (std::size_t i = 0; i < kFatalSignalCount; ++i) {
    if (kFatalSignals[i] == signal_number) return i;
  }
  return 0;
}

void RestorePreviousHandlers() {
  ReporterState& state = State();
  for (std::size_t i = 0; i < kFatalSignalCount; ++i)
    sigaction(kFatalSignals[i], &state.previous[i], nullptr);
}

// Hands the signal to the handler that was there before the reporter: calls
// it when it is a function, else raises the signal again, so the restored
// disposition takes it once this handler returns.
void ForwardSignal(int signal_number, siginfo_t* info, void* context) {
  const struct sigaction& previous = State().previous[SignalIndex(signal_number)];
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal_number, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal_number);
    return;
  }
  // The signal is blocked while this handler runs, so it stays pending until the return; the
  // former disposition must be restored by then.
  syscall(SYS_tgkill, getpid(), CurrentThreadId(), signal_number);
}

// Tells whether ForwardSignal would call a function. After a written report, a default or ignored
// disposition is not raised again: the process goes straight to _exit.
bool IsHandlerFunction(const struct sigaction& action) {
  if ((action.sa_flags & SA_SIGINFO) != 0) return action.sa_sigaction != nullptr;
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

void HandleFatalSignal(int signal_number, siginfo_t* info, void* context) {
  ReporterState& state = State();
  const int saved_errno = errno;
  if (!state.armed.exchange(false)) {
    // Another thread is writing the report: wait for it to end the process,
    // or to hand the signals back when it could not write.
    WaitForRelease();
    errno = saved_errno;
    ForwardSignal(signal_number, info, context);
    return;
  }
  const int32_t thread_id = CurrentThreadId();
  const std::size_t parked = StopOtherThreads(thread_id, state.stopped, kMaxStoppedThreads);
  const bool wrote = WriteReports(info, static_cast<const ucontext_t*>(context), thread_id, parked);
  // Must come before the release: a thread waiting in WaitForRelease then calls ForwardSignal,
  // which may raise the signal again and would otherwise land in this handler.
  RestorePreviousHandlers();
  if (!wrote) {
    ReleaseStoppedThreads();
    errno = saved_errno;
    ForwardSignal(signal_number, info, context);
    return;
  }
  if (IsHandlerFunction(state.previous[SignalIndex(signal_number)])) {
    errno = saved_errno;
    ForwardSignal(signal_number, info, context);
  }
  // _exit runs no atexit handlers or static destructors, which would work on the crashed state
  // while the other threads are still stopped.
  _exit(kReportExitStatus);
}

std::string ReadWholeFile(const char* path, bool* readable) {
  std::ifstream in(path, std::ios::binary);
  *readable = static_cast<bool>(in);
  // Read to the end rather than by size, since files under /proc commonly report a length of 0.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void CopyText(const std::string& text, char* out, std::size_t capacity) {
  SafeText copy(out, capacity);
  copy.Append(text.c_str(), text.size());
}

// Takes "6.1.0-18-amd64" apart into its first three numbers.
void ParseRelease(const char* release, DumpSystem* system) {
  // Numbers that are absent stay 0: "5.15" gives 5, 15, 0, and the example above gives 6, 1, 0.
  uint32_t numbers[3] = {0, 0, 0};
  for (int part = 0; part < 3 && *release != '\0'; ++part) {
    while (*release >= '0' && *release <= '9')
      numbers[part] = numbers[part] * 10 + static_cast<uint32_t>(*release++ - '0');
    if (*release != '.' && *release != '-') break;
    ++release;
  }
  system->major_version = numbers[0];
  system->minor_version = numbers[1];
  system->build_number = numbers[2];
}

void PrepareFacts(ReporterState* state) {
  const ssize_t length = readlink("/proc/self/exe", state->exe_path, sizeof(state->exe_path) - 1);
  // readlink adds no terminator, hence the byte kept back above. On failure the path becomes
  // empty, and WriteReports then creates nothing.
  state->exe_path[length > 0 ? length : 0] = '\0';

  struct utsname names;
  const bool have_names = uname(&names) == 0;
  CopyText(OsText(have_names ? &names : nullptr), state->os_text, sizeof(state->os_text));

  bool readable = false;
  const std::string cpuinfo = ReadWholeFile("/proc/cpuinfo", &readable);
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  const unsigned long count = processors > 0 ? static_cast<unsigned long>(processors) : 1;
  CopyText(ProcessorText(cpuinfo, readable, count), state->processor_text,
           sizeof(state->processor_text));

  DumpSystem& system = state->system;
  std::memset(&system, 0, sizeof(system));
  system.processor_level = static_cast<uint16_t>(CpuinfoNumber(cpuinfo, "cpu family"));
  // Model in the high byte, stepping in the low one: model 85 with stepping 7 gives 85 * 256 + 7 =
  // 21767.
  system.processor_revision = static_cast<uint16_t>(CpuinfoNumber(cpuinfo, "model") * 256 +
                                                    CpuinfoNumber(cpuinfo, "stepping"));
  // Capped because the value is stored in 8 bits: 256 would become 0.
  system.processor_count = static_cast<uint8_t>(count > 255 ? 255 : count);
  std::string vendor;
  if (FindCpuinfoValue(cpuinfo, "vendor_id", &vendor))
    CopyText(vendor, system.vendor, sizeof(system.vendor));
  if (have_names) {
    ParseRelease(names.release, &system);
    CopyText(std::string(names.sysname) + " " + names.release + " " + names.version + " " +
                 names.machine,
             system.version_text, sizeof(system.version_text));
  }

  time_t now = time(nullptr);
  struct tm local;
  state->utc_offset = localtime_r(&now, &local) != nullptr ? local.tm_gmtoff : 0;
}

// Gives the installing thread a signal stack of its own, so that a stack
// overflow can still be reported, unless it has one already.
void InstallAltStack(ReporterState* state) {
  stack_t current;
  if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
  void* memory =
      mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack;
  stack.ss_sp = memory;
  stack.ss_size = kAltStackSize;
  stack.ss_flags = 0;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(memory, kAltStackSize);
    return;
  }
  // Set only once the stack is in use, so that RemoveAltStack acts on this mapping alone.
  state->alt_stack = memory;
}

void RemoveAltStack(ReporterState* state) {
  if (state->alt_stack == nullptr) return;
  stack_t current;
  // The stack can only be released on the thread that uses it.
  if (sigaltstack(nullptr, &current) != 0 || current.ss_sp != state->alt_stack ||
      (current.ss_flags & SS_ONSTACK) != 0) {
    return;
  }
  stack_t disable;
  std::memset(&disable, 0, sizeof(disable));
  disable.ss_flags = SS_DISABLE;
  // Disabled before it is unmapped, or a later signal could be delivered onto memory that is gone.
  if (sigaltstack(&disable, nullptr) == 0) {
    munmap(state->alt_stack, kAltStackSize);
    state->alt_stack = nullptr;
  }
}

}  // namespace

// Just the exact text "0" disables reporting; an unset variable, an empty one or "00" leaves it
// on.
bool IsCrashReportDisabled(const char* setting) {
  return setting != nullptr && std::strcmp(setting, "0") == 0;
}

CrashReporter::CrashReporter() {
  if (IsCrashReportDisabled(std::getenv("BBKCONV_CRASH_REPORT"))) return;
  ReporterState& state = State();
  // A second reporter leaves here without setting installed_, so its destructor changes nothing.
  if (state.installed.exchange(true)) return;
  // The facts need heap strings, file streams and time zone data, so they are gathered before any
  // handler is in place.
  PrepareFacts(&state);
  InstallAltStack(&state);
  PrepareSymbolLookup();
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_sigaction = &HandleFatalSignal;
  // SA_ONSTACK takes effect only on threads that have an alternate stack; on others the handler
  // runs on the thread's own stack.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  // With all six blocked, a fault inside the handler cannot enter it again; the kernel ends the
  // process instead.
  for (int signal_number : kFatalSignals) sigaddset(&action.sa_mask, signal_number);
  // Armed before the first sigaction: a signal arriving earlier would find false and wait for a
  // report that nobody writes.
  state.armed.store(true);
  for (std::size_t i = 0; i < kFatalSignalCount; ++i)
    sigaction(kFatalSignals[i], &action, &state.previous[i]);
  installed_ = true;
}

CrashReporter::~CrashReporter() {
  if (!installed_) return;
  ReporterState& state = State();
  for (std::size_t i = 0; i < kFatalSignalCount; ++i) {
    // Another handler may have been installed since; only signals that still have this one are put
    // back.
    struct sigaction current;
    if (sigaction(kFatalSignals[i], nullptr, &current) == 0 &&
        (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == &HandleFatalSignal) {
      sigaction(kFatalSignals[i], &state.previous[i], nullptr);
    }
  }
  state.armed.store(false);
  RemoveAltStack(&state);
  ReleaseSymbolLookup();
  // Cleared last, so that no new reporter fills the state while this one is still taking it down.
  state.installed.store(false);
}

}  // namespace bbkconv
