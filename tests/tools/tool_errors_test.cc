// The bbkconv tool's errors run as a child process: merge inputs it cannot
// take, with and without --skip-bad; directories and missing files;
// unknown commands and options; outputs that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_util.h"
#include "tests/tools/day_files.h"
#include "tests/tools/tool_runner.h"

namespace bbkconv_test {
namespace {

// Each test builds its inputs in a scratch directory of its own, runs the tool on them and
// compares the exit code and standard error. The code is 1 for a failed run, 2 for a wrong command
// line and 3 for a merge that left inputs out. Error texts are compared whole, so rewording a
// message in the tool breaks these tests.
class ToolErrorsTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }
  ToolResult Run(const std::vector<std::string>& args) {
    return RunTool(args, dir_.path().string());
  }
  // Runs the tool with its standard output closed.
  ToolResult RunWithoutStdout(const std::vector<std::string>& args) {
    // The shell takes the first word after the script as $0 and the rest as $@, so the tool's path
    // fills $0 and args keep their word boundaries. The exec replaces the shell, which makes the
    // exit code the tool's own.
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >&-", BBKCONV_TOOL_FILE};
    shell.insert(shell.end(), args.begin(), args.end());
    return RunProgram("/bin/sh", shell, dir_.path().string());
  }

  // A day file of samples [from, to) of StatusDay() moved by days, of
  // recorder terid.
  std::string WriteDay(const std::string& name, size_t from, size_t to,
                       const char* terid = kRecorderId, int days = 0) {
    const std::vector<StatusRecord> day = StatusDay();
    // The range is half-open and unchecked: 0, 7 takes samples 0 to 6, and to must not exceed the
    // size of StatusDay().
    std::vector<StatusRecord> records(day.begin() + from, day.begin() + to);
    // Only the day of the month moves, with no carry into the next month. The date text below
    // starts at the 22nd and moves by the same amount, so days can be at most 9.
    for (StatusRecord& r : records) r.time.wDay = static_cast<uint16_t>(r.time.wDay + days);
    HeaderInfo info;
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.terminalId, terid);
    const std::string path = Path(name);
    const std::string date = "2026-12-" + std::to_string(22 + days) + " 10:00:00";
    // An EXPECT, since an ASSERT returns without a value and does not compile in a function that
    // returns a string.
    EXPECT_TRUE(ConvertBBKStructToBsonFile(nullptr, date.c_str(), &records, path.c_str(), &info));
    return path;
  }

  // The status records info counts in file.
  int StatusCount(const std::string& file) {
    const ToolResult r = Run({"info", "--json", file});
    const std::string key = "\"status\":";
    // std::stoi reads the number after the first "status" key and stops at the next other
    // character. Without the key, as when the run printed no JSON, the result is -1, which equals
    // no real count.
    const size_t at = r.out.find(key);
    return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + key.size()));
  }

  LogCapture quiet_;  // the writers' lines stay out of the test output
  ScratchDir dir_;
};

TEST_F(ToolErrorsTest, MergeRefusesOrSkipsInputsItCannotTake) {
  const std::string base = WriteDay("a.bbk", 0, 7);
  // Samples 4, 5 and 6 are in both files: 7 and 8 records make 15, yet the merged file must hold
  // 12, so the overlap has to be dropped.
  const std::string rest = WriteDay("b.bbk", 4, 12);
  const std::vector<uint8_t> whole = ReadFileBytes(rest);
  // Half the bytes leave a file that opens but whose document ends early, so it is refused by the
  // parser and not at the open.
  WriteFileBytes(Path("truncated.bbk"),
                 std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
  std::filesystem::create_directory(Path("dir.bbk"));
  struct Case {
    const char* name;
    std::string file;
    std::string reason;  // what follows "FILE: "
    bool unreadable;     // refused as the base as well
  };
  // The order matters: the end of this test takes its reasons from cases[0], cases[3] and
  // cases[4]. The WriteDay calls run while the table is built, so other.bbk and later.bbk exist
  // from here on.
  const Case cases[] = {
      {"missing", Path("missing.bbk"), "cannot open: No such file or directory", true},
      {"directory", Path("dir.bbk"), "is a directory", true},
      {"truncated", Path("truncated.bbk"),
       "not a readable black-box file: Invalid JSON file, parse length exception!", true},
      {"other terminal", WriteDay("other.bbk", 0, 12, "UNIT0002"),
       "terminal id \"UNIT0002\" is not the base file's \"UNIT0001\"", false},
      {"other day", WriteDay("later.bbk", 0, 12, kRecorderId, 1),
       "its first status record is not on the base file's day", false},
  };
  const std::string out = Path("m.bbk");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolResult refused = Run({"merge", out, base, c.file, rest});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err, "bbkconv: " + c.file + ": " + c.reason + "\n");
    EXPECT_FALSE(FileExists(out));

    // The bad input stands between two good ones, so the tool must go on past it: the base alone
    // would give 7 records, not 12.
    const ToolResult skipped = Run({"merge", "--skip-bad", out, base, c.file, rest});
    EXPECT_EQ(skipped.exit_code, 3);
    EXPECT_EQ(skipped.err, "bbkconv: skipped " + c.file + ": " + c.reason + "\n");
    EXPECT_EQ(StatusCount(out), 12) << "the other inputs are merged";
    // The next round expects no output after its refused merge, and a file left from this round
    // would make that check fail.
    std::filesystem::remove(out);

    // The base is never left out.
    if (c.unreadable) {
      // A file of another terminal or day is readable, so as the base it would set the terminal
      // and day itself, and rest would be the one that does not match.
      const ToolResult base_bad = Run({"merge", "--skip-bad", out, c.file, rest});
      EXPECT_EQ(base_bad.exit_code, 1);
      EXPECT_EQ(base_bad.err, "bbkconv: " + c.file + ": " + c.reason + "\n");
      EXPECT_FALSE(FileExists(out));
    }
  }

  // Every bad input is named, and the good ones merged.
  const ToolResult all = Run({"merge", "--skip-bad", out, base, Path("missing.bbk"),
                              Path("other.bbk"), rest, Path("later.bbk")});
  EXPECT_EQ(all.exit_code, 3);
  EXPECT_EQ(Lines(all.err), (std::vector<std::string>{
                                "bbkconv: skipped " + Path("missing.bbk") + ": " + cases[0].reason,
                                "bbkconv: skipped " + Path("other.bbk") + ": " + cases[3].reason,
                                "bbkconv: skipped " + Path("later.bbk") + ": " + cases[4].reason}));
  EXPECT_EQ(StatusCount(out), 12);
  // With nothing to skip the code is 0, so 3 depends on an input being left out and not on the
  // option being given.
  const ToolResult clean = Run({"merge", "--skip-bad", out, base, rest});
  EXPECT_EQ(clean.exit_code, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
}

TEST_F(ToolErrorsTest, UnreadableInputsAreNamedByEveryCommand) {
  std::filesystem::create_directory(Path("dir.bbk"));
  const std::pair<std::string, std::string> inputs[] = {
      {Path("dir.bbk"), "is a directory"},
      {Path("missing.bbk"), "cannot open: No such file or directory"},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"info"}, {"info", "--json"}, {"dump"}, {"export", "--format", "csv"}, {"validate"}};
  for (const auto& [file, reason] : inputs) {
    // Taken by value, because the file is appended to args and the shared list must be unchanged
    // for the second input.
    for (std::vector<std::string> args : commands) {
      SCOPED_TRACE(args[0] + " " + file);
      args.push_back(file);
      const ToolResult r = Run(args);
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.err, "bbkconv: " + file + ": " + reason + "\n");
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST_F(ToolErrorsTest, UsageErrorsNameTheWordAndPointAtHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The files named here are never created, so these messages also show that the command line is
  // judged before an input is opened. Once a known command is given, the hint points at that
  // command's own help.
  const Case cases[] = {
      {{"frobnicate"},
       "bbkconv: unknown command frobnicate\nRun 'bbkconv --help' for the usage.\n"},
      {{"-V"}, "bbkconv: unknown option -V\nRun 'bbkconv --help' for the usage.\n"},
      {{},
       "bbkconv: a command is required: info, dump, validate, export, write or merge\n"
       "Run 'bbkconv --help' for the usage.\n"},
      {{"info", "--bogus", "x.bbk"},
       "bbkconv: unknown option --bogus\nRun 'bbkconv info --help' for the usage.\n"},
      {{"export", "a.bbk", "b.bbk", "--format", "csv"},
       "bbkconv: unexpected argument b.bbk\nRun 'bbkconv export --help' for the usage.\n"},
      {{"merge", "--skip", "m.bbk", "a.bbk"},
       "bbkconv: unknown option --skip\nRun 'bbkconv merge --help' for the usage.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0] + " " + c.args.back());
    const ToolResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  const std::string help = Run({"--help"}).out;
  EXPECT_NE(help.find("Exit codes:\n  0  success\n  1  failure"), std::string::npos) << help;
  EXPECT_NE(help.find("  3  partial: merge --skip-bad"), std::string::npos) << help;
  EXPECT_NE(help.find("  4  validate found warnings"), std::string::npos) << help;
}

TEST_F(ToolErrorsTest, WriteFailuresNameTheOutputAndTheReason) {
  const std::string day = WriteStatusFile(Path("day.bbk"));
  // The library stores a black-box file; the tool writes text.
  const std::string full_text = "bbkconv: cannot write /dev/full: No space left on device\n";
  const std::string full_store = "bbkconv: cannot store /dev/full: No space left on device\n";
  // "OUT" is a placeholder replaced below. The last two commands name no output, so they run only
  // with standard output closed and their empty error text is never compared.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"dump", day, "-o", "OUT"}, full_text},
      {{"dump", "--ndjson", day, "-o", "OUT"}, full_text},
      {{"export", day, "--format", "gpx", "-o", "OUT"}, full_text},
      {{"export", day, "--format", "csv", "-o", "OUT"}, full_text},
      {{"merge", "OUT", day}, full_store},
      {{"info", day}, ""},
      {{"validate", day}, ""},
  };
  for (const auto& [command, full_error] : cases) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    std::vector<std::string> to_full = command;
    std::vector<std::string> to_stdout = command;
    const bool names_output = std::find(command.begin(), command.end(), "OUT") != command.end();
    std::replace(to_full.begin(), to_full.end(), std::string("OUT"), std::string("/dev/full"));
    std::replace(to_stdout.begin(), to_stdout.end(), std::string("OUT"), std::string("-"));
    if (names_output) {
      // /dev/full can be opened, but writes to it fail with ENOSPC. Buffered text meets that error
      // only when it is flushed, so the tool must notice a late failure too.
      const ToolResult full = Run(to_full);
      EXPECT_EQ(full.exit_code, 1);
      EXPECT_EQ(full.err, full_error);
    }
    const ToolResult closed = RunWithoutStdout(to_stdout);
    // Even info and validate, which only read the file, must fail here, since their result could
    // not be delivered.
    EXPECT_EQ(closed.exit_code, 1);
    EXPECT_EQ(closed.err, "bbkconv: cannot write standard output: Bad file descriptor\n");
  }
}

}  // namespace
}  // namespace bbkconv_test
