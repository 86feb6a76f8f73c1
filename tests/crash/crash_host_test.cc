// Runs host programs that crash in child processes and checks the text report
// and the minidump that the library leaves next to the executable.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
// GCC 12 with the sanitizers warns falsely about std::function inside
// <regex> (maybe-uninitialized); the warning is silenced for that header only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace bbkconv {
namespace {

namespace fs = std::filesystem;

// The exit status expected of a child whose crash was reported. It is an ordinary exit, so such a
// child shows up as exited and not as ended by a signal.
constexpr int kReportExitStatus = 255;
// Must equal the status that HostHandler in crash_dlopen_host.cc passes to _exit. It differs from
// that program's own results 0, 2, 3 and 4, so a 7 means the host handler ran.
constexpr int kHostHandlerStatus = 7;
constexpr int kHangGuardSeconds = 60;

// How a child ended. The meaning of status depends on exited: a plain exit with 255 gives {true,
// 255}, while an unhandled SIGSEGV gives {false, SIGSEGV}.
struct ChildResult {
  bool exited;
  int status;  // the exit status, or the signal that ended the child
  pid_t pid;
};

// Runs argv with extra environment entries, waiting for it to end; a child
// that hangs is killed so the suite cannot stall.
ChildResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& output_file) {
  const pid_t child = fork();
  if (child == 0) {
    // putenv keeps the pointer it is given instead of copying the text, so the strings must stay
    // alive until execv has built the new program's environment.
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
    // Redirected before execv because the new program inherits the descriptor. The failure paths
    // use _exit, so the child runs none of the test process's exit handlers and flushes none of
    // its buffered output.
    if (std::freopen(output_file.c_str(), "w", stdout) == nullptr) _exit(120);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Uses args[0] as a path, with no search through PATH, and returns only when the program could
    // not be started. Status 127 then reaches the caller as an ordinary exit.
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child still runs. Each round sleeps 10 ms, so the
  // guard of 60 * 100 = 6000 rounds strikes after about 60 seconds.
  for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
    if (waited == kHangGuardSeconds * 100) {
      kill(child, SIGKILL);
      // This wait blocks until the killed child is reaped and fills in status, so a hang comes
      // back as {false, SIGKILL} and fails the callers' status checks.
      waitpid(child, &status, 0);
      break;
    }
    usleep(10000);
  }
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status), child};
  return {false, WIFSIGNALED(status) ? WTERMSIG(status) : -1, child};
}

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = bbkconv_test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Splits at CR LF and keeps empty lines, since the tests address report lines by index.
// "a\r\n\r\nb" gives "a", "" and "b"; a final CR LF adds no empty line, and empty text gives no
// lines.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos;
       end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The debugger used to open the dumps, or "" when none can be run.
std::string FindDebugger() {
  // The first name whose --version command succeeds wins, so lldb-14 is preferred to a plain lldb.
  // A missing program makes the shell return a nonzero status, and the loop goes on.
  for (const char* name : {"lldb-14", "lldb"}) {
    const std::string probe = std::string(name) + " --version > /dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return name;
  }
  return "";
}

// Shared steps of the crash tests: CopyHost puts a host program into a directory of its own, Run
// crashes it there, and Reports lists what was left behind. GoogleTest makes a new fixture, and so
// a new scratch_, for each test.
class CrashHostTest : public ::testing::Test {
 protected:
  // Copies the host program into the scratch directory, so the reports land there.
  std::string CopyHost(const char* built, const fs::path& directory) {
    fs::create_directories(directory);
    const fs::path copy = directory / fs::path(built).filename();
    // Without an overwrite option copy_file throws when the target exists, so each directory can
    // take a given host program once. The tests therefore use a separate directory per case.
    fs::copy_file(built, copy);
    return copy.string();
  }

  ChildResult Run(const std::string& host, const std::vector<std::string>& args,
                  std::vector<std::string> env = {}) {
    // The sanitizers' own fatal-signal handlers stay out of the way.
    env.push_back(
        "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:"
        "detect_leaks=0");
    std::vector<std::string> argv = {host};
    argv.insert(argv.end(), args.begin(), args.end());
    // The output file lies in the root of the scratch directory and is overwritten by each run, so
    // a test that needs the output must read it before the next Run.
    return RunChild(argv, env, scratch_.File("stdout.txt"));
  }

  // Names of the files in directory other than the host program and its output.
  static std::vector<std::string> Reports(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      const std::string name = entry.path().filename().string();
      // The copied executable has "_host" in its name and no dot. Report files carry the same base
      // name but have an extension, so they pass this filter.
      if (name.find("_host") != std::string::npos && name.find('.') == std::string::npos) continue;
      if (name == "stdout.txt" || entry.is_directory()) continue;
      names.push_back(name);
    }
    // Directory iteration has no fixed order. Sorting puts the .dmp name before the .rpt name of
    // the same crash, and the tests rely on that when they use files[0] and files[1].
    std::sort(names.begin(), names.end());
    return names;
  }

  bbkconv_test::ScratchDir scratch_;
};

// One way to crash, with what the text report and the debugger's view of the dump must show for
// it.
struct CrashCase {
  const char* mode;
  const char* code_line;
  const char* first_symbol;  // the host function named in the report's stack
  bool first_frame;          // whether that function is the innermost frame
  const char* signal_name;
  std::size_t threads;
};

// The abort case is not the innermost frame because std::abort raises the signal from inside the C
// library. The thread case counts three threads: main waiting in join, the looping runner and the
// crasher. A stack overflow also arrives as SIGSEGV but must be reported under its own code.
const CrashCase kCrashCases[] = {
    {"null-write", "Exception code: C0000005 ACCESS_VIOLATION", "CrashByNullWrite", true, "SIGSEGV",
     1},
    {"abort", "Exception code: 00000006 SIGABRT", "CrashByAbort", false, "SIGABRT", 1},
    {"stack-overflow", "Exception code: C00000FD STACK_OVERFLOW", "CrashByStackOverflow", true,
     "SIGSEGV", 1},
    {"thread", "Exception code: C0000005 ACCESS_VIOLATION", "CrashByNullWrite", true, "SIGSEGV", 3},
    {"divide-by-zero", "Exception code: C0000094 INT_DIVIDE_BY_ZERO", "CrashByDivideByZero", true,
     "SIGFPE", 1},
    {"illegal-instruction", "Exception code: C000001D ILLEGAL_INSTRUCTION",
     "CrashByIllegalInstruction", true, "SIGILL", 1},
    {"breakpoint", "Exception code: 80000003 BREAKPOINT", "CrashByBreakpoint", true, "SIGTRAP", 1},
};

// Checks each crash in two stages: first the file names and the text report, line by line, then
// the dump as lldb reads it. The ASSERT checks leave the whole test, so a failure there also skips
// the remaining cases.
TEST_F(CrashHostTest, WritesReportAndDumpForEachCrash) {
  const std::string debugger = FindDebugger();
  for (const CrashCase& c : kCrashCases) {
    SCOPED_TRACE(c.mode);
    const fs::path directory = scratch_.path() / c.mode;
    const std::string host = CopyHost(BBKCONV_CRASH_HOST_FILE, directory);
    const ChildResult result = Run(host, {c.mode});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, kReportExitStatus);

    const std::vector<std::string> files = Reports(directory);
    ASSERT_EQ(files.size(), 2u);
    std::smatch name;
    // The name holds a 14-digit time stamp and the crashing thread's id. Both are kept, to be
    // compared with the report's clock line and with the thread id lldb prints.
    ASSERT_TRUE(std::regex_match(files[0], name, std::regex(R"(crash_host_(\d{14})_(\d+)\.dmp)")));
    EXPECT_EQ(files[1], files[0].substr(0, files[0].size() - 4) + ".rpt");
    const std::string stamp = name[1];
    const std::string thread_id = name[2];

    const std::string text = ReadText((directory / files[1]).string());
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "every line ends in CR LF";
    const std::vector<std::string> lines = SplitCrLf(text);
    // Frames start at index 23, so 25 lines means at least two frames. The check must come before
    // the fixed indexes below, which would otherwise run past the end.
    ASSERT_GE(lines.size(), 25u);
    // Rebuilds the report's clock text from the stamp: 20240102030405 becomes 2024-01-02 03:04:05.
    // Both must come from the same moment, or a crash near the turn of a second would not match.
    const std::string clock = stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" +
                              stamp.substr(6, 2) + " " + stamp.substr(8, 2) + ":" +
                              stamp.substr(10, 2) + ":" + stamp.substr(12, 2);
    EXPECT_EQ(lines[0], "Exception report created by ");
    EXPECT_EQ(lines[1], "Created time Created time  " + clock);
    EXPECT_EQ(lines[2], host);
    EXPECT_EQ(lines[3], std::string(51, '='));
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "System details:");
    EXPECT_EQ(lines[6], "---------------");
    EXPECT_EQ(lines[7], "");
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // system's version text open.
    EXPECT_EQ(lines[8].rfind("Operating System:      Linux ", 0), 0u) << lines[8];
    EXPECT_TRUE(std::regex_match(
        lines[9],
        std::regex(
            R"(Processor Information: Vendor: .*, Type: Intel Pentium compatible, Number Of Processors: \d+, )"
            R"(Architecture: x86_64, Level: .*, Stepping: .*)")))
        << lines[9];
    EXPECT_TRUE(std::regex_match(
        lines[10],
        std::regex(
            R"(Memory Information:    Memory Used \d+%, Total Physical Memory \d+MB, Physical Memory Available \d+MB, )"
            R"(Total Virtual Memory \d+MB, Available Virtual Memory \d+MB \.)")))
        << lines[10];
    EXPECT_TRUE(std::regex_match(
        lines[11],
        std::regex(
            R"(current process : Physical Memory Used \d+MB, Virtual Memory Used \d+MB \.)")))
        << lines[11];
    EXPECT_EQ(lines[12], "");
    EXPECT_EQ(lines[13], "Exception Details:");
    EXPECT_EQ(lines[14], "------------------");
    EXPECT_EQ(lines[15], "");
    EXPECT_EQ(lines[16], c.code_line);
    std::smatch fault;
    // The groups are the absolute address, the four hex digits before the colon, and the module's
    // path. The first and third are compared with the stack below.
    ASSERT_TRUE(std::regex_match(
        lines[17], fault,
        std::regex(R"(Fault address:  ([0-9A-F]{16}) ([0-9A-F]{4}):[0-9A-F]{8} (.+))")))
        << lines[17];
    EXPECT_NE(fault[2], "0000");
    EXPECT_EQ(lines[18], "");
    EXPECT_EQ(lines[19], "Call stack:");
    EXPECT_EQ(lines[20], "-----------");
    EXPECT_EQ(lines[21], "");
    EXPECT_EQ(lines[22], "Address    Frame    Moulde    SourceFile");
    const std::regex frame_line(R"(([0-9A-F]{16})    [0-9A-F]{16}    (.+))");
    std::smatch first;
    ASSERT_TRUE(std::regex_match(lines[23], first, frame_line)) << lines[23];
    EXPECT_EQ(first[1], fault[1]) << "the innermost frame is at the fault address";
    // A frame in the host program must name module, function, offset, source file and line, so
    // this also fails when the report could not find line information.
    const std::regex host_frame("[0-9A-F]{16}    [0-9A-F]{16}    crash_host!" +
                                std::string(c.first_symbol) +
                                R"(\+[0-9A-F]+    crash_host\.cc\(\d+\))");
    bool found = false;
    for (std::size_t i = 23; i < lines.size(); ++i) {
      EXPECT_TRUE(std::regex_match(lines[i], frame_line)) << lines[i];
      if (std::regex_match(lines[i], host_frame)) {
        found = true;
        if (c.first_frame) {
          EXPECT_EQ(i, 23u);
        }
        break;
      }
    }
    EXPECT_TRUE(found) << text;
    if (c.first_frame) {
      // Checked only when the host function itself faulted; for abort the fault address lies in a
      // library, not in the host.
      EXPECT_EQ(fault[3], host);
    }

    if (debugger.empty()) continue;
    const std::string dump = (directory / files[0]).string();
    const std::string out = (directory / "lldb.txt").string();
    // The --no-lldbinit option keeps a user's own settings from changing the output, and --batch
    // makes lldb quit after the commands. The backtrace stops at 8 frames, so the expected
    // function must be among them.
    const std::string command = debugger + " --no-lldbinit --batch -o 'target create --core " +
                                dump + "' -o 'thread list' -o 'bt 8' > " + out + " 2> /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string listing = ReadText(out);
    // The star marks the thread lldb selected. The crashing thread must come first in the dump and
    // have the id used in the file name.
    EXPECT_NE(listing.find("* thread #1: tid = " + thread_id + ", "), std::string::npos) << listing;
    EXPECT_NE(listing.find("stop reason = signal " + std::string(c.signal_name)), std::string::npos)
        << listing;
    // Threads are numbered from 1, so finding number N and not N + 1 fixes the count. For the
    // thread case, #3 must be listed and #4 must not.
    EXPECT_NE(listing.find("thread #" + std::to_string(c.threads) + ": tid = "), std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("thread #" + std::to_string(c.threads + 1) + ": tid = "),
              std::string::npos)
        << listing;
    const std::string frame = c.first_frame ? "frame #0: 0x" : R"(frame #\d+: 0x)";
    const std::regex in_backtrace(frame + R"([0-9a-f]+ crash_host`(::)?)" + c.first_symbol);
    EXPECT_TRUE(std::regex_search(listing, in_backtrace)) << listing;
    fs::remove(out);
  }
  // Reached after the loop so that the text reports are checked even without a debugger; the skip
  // makes the unopened dumps visible in the results.
  if (debugger.empty()) GTEST_SKIP() << "no lldb can be run: the dumps were not opened";
}

TEST_F(CrashHostTest, CrashInSecondThreadNamesThatThread) {
  const fs::path directory = scratch_.path() / "thread";
  const std::string host = CopyHost(BBKCONV_CRASH_HOST_FILE, directory);
  const ChildResult result = Run(host, {"thread"});
  const std::vector<std::string> files = Reports(directory);
  ASSERT_EQ(files.size(), 2u);
  std::smatch name;
  ASSERT_TRUE(std::regex_match(files[1], name, std::regex(R"(crash_host_\d{14}_(\d+)\.rpt)")));
  // The main thread's id is the process id.
  EXPECT_NE(name[1], std::to_string(result.pid));
  const std::string text = ReadText((directory / files[1]).string());
  // The stack is the crashing thread's: its own function below the fault,
  // and neither the function that started it nor main.
  const std::regex own_function(
      R"(crash_host!CrashByNullWrite\+[0-9A-F]+    crash_host\.cc\(\d+\)\r\n)"
      R"([0-9A-F]{16}    [0-9A-F]{16}    crash_host!RunCrashingThread\+[0-9A-F]+    crash_host\.cc\(\d+\)\r\n)");
  // The pattern spans two consecutive lines, so RunCrashingThread must be the direct caller of the
  // faulting function.
  EXPECT_TRUE(std::regex_search(text, own_function)) << text;
  EXPECT_EQ(text.find("crash_host!CrashInSecondThread+"), std::string::npos) << text;
  EXPECT_EQ(text.find("crash_host!main+"), std::string::npos) << text;
}

// Both threads wait for one flag and then fault. Two files mean one dump and one report, so the
// second fault must neither add another pair nor change the exit status.
TEST_F(CrashHostTest, ReportsOnceWhenTwoThreadsFault) {
  const fs::path directory = scratch_.path() / "two";
  const std::string host = CopyHost(BBKCONV_CRASH_HOST_FILE, directory);
  const ChildResult result = Run(host, {"two-crashes"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, kReportExitStatus);
  EXPECT_EQ(Reports(directory).size(), 2u);
}

// With the setting at 0 the host has no handler of its own either, so the default action ends the
// child with SIGSEGV and no exit status exists.
TEST_F(CrashHostTest, LeavesNoFilesWhenTurnedOff) {
  const fs::path directory = scratch_.path() / "off";
  const std::string host = CopyHost(BBKCONV_CRASH_HOST_FILE, directory);
  const ChildResult result = Run(host, {"null-write"}, {"BBKCONV_CRASH_REPORT=0"});
  EXPECT_FALSE(result.exited);
  EXPECT_EQ(result.status, SIGSEGV);
  EXPECT_TRUE(Reports(directory).empty());
}

// When no report can be named, the crash must still end the process by its own signal, as if there
// were no reporter, and leave no partial files.
TEST_F(CrashHostTest, HandsTheSignalBackWhenNoNameFits) {
  // The executable's path makes a base name longer than 259 characters.
  const fs::path directory = scratch_.path() / std::string(200, 'd') / std::string(60, 'e');
  const std::string host = CopyHost(BBKCONV_CRASH_HOST_FILE, directory);
  const ChildResult result = Run(host, {"null-write"});
  EXPECT_FALSE(result.exited);
  EXPECT_EQ(result.status, SIGSEGV);
  EXPECT_TRUE(Reports(directory).empty());
}

// With the library loaded, its two files are written and the earlier handler still runs, giving 7
// instead of 255. After dlclose the host's handler must be back in place, so the status is again 7
// but no files appear.
TEST_F(CrashHostTest, CallsTheHostHandlerThatWasThereBefore) {
  struct Case {
    const char* mode;
    std::size_t files;
  } cases[] = {{"loaded", 2}, {"unloaded", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const fs::path directory = scratch_.path() / c.mode;
    const std::string host = CopyHost(BBKCONV_CRASH_DLOPEN_HOST_FILE, directory);
    // The library is loaded from where it was built, not copied. The files are still expected
    // beside the executable, which is the directory checked below.
    const ChildResult result = Run(host, {BBKCONV_CRASH_LIBRARY_FILE, c.mode});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, kHostHandlerStatus);
    EXPECT_EQ(Reports(directory).size(), c.files);
  }
}

}  // namespace
}  // namespace bbkconv
