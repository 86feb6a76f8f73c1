// The debug-output sink: silent by default, standard error with
// BBKCONV_DEBUG=1 (seen by a host program in a child process), a host's own
// handler, and handlers switched while other threads emit.
#include "platform/debug_output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bbkconv/debug_output.h"
#include "tests/test_util.h"

extern char** environ;

namespace bbkconv {
namespace {

using bbkconv_test::LogCapture;

// The defaults describe a host that never started: not clean, with no output.
struct HostOutput {
  bool exited_cleanly = false;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as empty text. Binary mode keeps the bytes as the host wrote
// them.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the host program with this process's environment, except that
// BBKCONV_DEBUG is debug_value, or absent when that is null.
HostOutput RunHost(const std::vector<std::string>& args, const char* debug_value,
                   const bbkconv_test::ScratchDir& scratch) {
  std::vector<std::string> env_text;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The 14 characters include the equals sign, so a variable whose name merely begins with
    // BBKCONV_DEBUG is kept. Dropping the inherited entry first leaves at most one in the child's
    // environment.
    if (std::strncmp(*entry, "BBKCONV_DEBUG=", 14) != 0) env_text.push_back(*entry);
  }
  if (debug_value != nullptr) env_text.push_back(std::string("BBKCONV_DEBUG=") + debug_value);
  // The pointers are taken only after env_text has its last entry, because a growing vector moves
  // its strings and would leave them dangling. The argument list below is built in the same order,
  // and both end with the null that posix_spawn needs.
  std::vector<char*> env;
  for (std::string& entry : env_text) env.push_back(entry.data());
  env.push_back(nullptr);
  std::vector<std::string> argv_text = {BBKCONV_DEBUG_OUTPUT_HOST_FILE};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const std::string out_path = scratch.File("host.out");
  const std::string err_path = scratch.File("host.err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 of the child go to separate files. The cases share one scratch directory,
  // and O_TRUNC removes what the previous host left there.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  HostOutput output;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn reports failure by its return value, and then there is no child to wait for.
  if (spawned != 0) return output;
  int status = 0;
  // The wait comes before the files are read, so the host has finished writing. A host killed by a
  // signal or returning nonzero, such as 2 for a wrong argument count, is not a clean exit.
  output.exited_cleanly =
      waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  output.out = ReadText(out_path);
  output.err = ReadText(err_path);
  return output;
}

TEST(DebugOutputSink, StandardErrorOnlyWhenTheVariableIsOne) {
  struct Case {
    const char* name;
    const char* at_load;   // BBKCONV_DEBUG when the host starts; null: absent
    const char* restored;  // the value set before the default is restored; "-": removed
    bool load_to_stderr;
    bool restore_to_stderr;
  } cases[] = {
      {"absent, then absent", nullptr, "-", false, false},
      {"absent, then 1", nullptr, "1", false, true},
      {"1, then removed", "1", "-", true, false},
      {"1, then 1", "1", "1", true, true},
      {"1, then 0", "1", "0", true, false},
      {"0, then 1", "0", "1", false, true},
      {"only exactly 1", "yes", "11", false, false},
      {"empty, then 1 and a space", "", "1 ", false, false},
  };
  bbkconv_test::ScratchDir scratch;
  const std::string missing = scratch.File("missing.bbk");
  // One failed read logs two lines. The file is never created in the scratch directory, and 2 is
  // the value of ENOENT on Linux.
  const std::string lines = LogCapture::Line("Open file failed " + missing) +
                            LogCapture::Line("Open failed failed!" + missing + " err = 2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostOutput output = RunHost({missing, c.restored}, c.at_load, scratch);
    EXPECT_TRUE(output.exited_cleanly);
    EXPECT_EQ(output.out, lines) << "the host's handler gets every line, whatever the variable";
    // Standard error may hold the two lines once for the load-time sink and once for the restored
    // one: "1, then 1" expects them twice, "absent, then 1" once. The read between them goes to
    // the host's own handler and must add nothing here.
    EXPECT_EQ(output.err,
              std::string(c.load_to_stderr ? lines : "") + (c.restore_to_stderr ? lines : ""));
  }
}

// A handler is a plain function pointer and cannot carry state, so the counts are global. They are
// atomic because several emitters may be in a handler at once.
std::atomic<int> g_first_count{0};
std::atomic<int> g_second_count{0};

void CountInFirst(const char*) { ++g_first_count; }
void CountInSecond(const char*) { ++g_second_count; }

// Every line reaches exactly one of the handlers while two threads keep
// replacing each other's handler.
TEST(DebugOutputSink, HandlersReplacedWhileOtherThreadsEmit) {
  constexpr int kEmitters = 4;
  constexpr int kLinesEach = 2000;
  g_first_count = 0;
  g_second_count = 0;
  // A counting handler is in place before any emitter starts; a line sent to the default sink
  // would be missing from the sum.
  SetDebugOutputHandler(&CountInFirst);
  std::atomic<int> emitting{kEmitters};
  std::vector<std::thread> threads;
  for (DebugOutputHandler handler : {&CountInFirst, &CountInSecond}) {
    threads.emplace_back([handler, &emitting] {
      while (emitting.load() > 0) SetDebugOutputHandler(handler);
    });
  }
  for (int i = 0; i < kEmitters; ++i) {
    threads.emplace_back([&emitting] {
      for (int line = 0; line < kLinesEach; ++line) EmitDebugOutput("\nbson - line\n");
      // Each emitter signs off only after its last line, so the two switching threads keep
      // replacing handlers until all four are done, and then their loops end.
      --emitting;
    });
  }
  for (std::thread& thread : threads) thread.join();
  SetDebugOutputHandler(nullptr);
  // The threads are joined, so the counts are final. A lost line would make the sum less than 8000
  // and a line delivered twice would make it more; how the lines divide between the handlers is
  // left open.
  EXPECT_EQ(g_first_count + g_second_count, kEmitters * kLinesEach);
}

}  // namespace
}  // namespace bbkconv
