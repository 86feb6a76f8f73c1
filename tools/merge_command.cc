// bbkconv merge: the day files of one recorder merged by time with the
// library's bbk_merge_files and written as one file. An input the merge
// cannot take fails the command, or with --skip-bad is named and left out.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "commands.h"
#include "compression_option.h"
#include "day_reader.h"
#include "output_file.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kMergeFooter[] =
    "The first FILE is the base: the others are merged into it when they carry its\n"
    "recorder id and start on its first day; records of the same second keep the\n"
    "earlier file's. The result holds the status and alarm records, with the base\n"
    "file's header texts. An input that cannot be merged (unreadable, damaged, of\n"
    "another recorder or day) fails the command; with --skip-bad each such input\n"
    "other than the base is named on standard error and left out, and the exit\n"
    "code is 3.\n"
    "Example:\n  bbkconv merge day.bbk day-part1.bbk day-part2.bbk";

// How bbk_merge_files names the input it could not merge:
// "input <index> (<path>): <reason>".
constexpr char kInputPrefix[] = "input ";

struct MergeOptions {
  std::string output;
  std::vector<std::string> files;
  bool skip_bad = false;
  int32_t compressor = BBK_COMPRESSOR_FAST;
};

struct InputProblem {
  size_t index;        // into the inputs given to the merge
  std::string reason;  // "<path>: <reason>"
};

// The input a merge failure names, when it names one.
bool ProblemOf(const bbk_error_t& failure, const std::vector<std::string>& inputs,
               InputProblem* problem) {
  const std::string message = failure.message;
  if (message.compare(0, sizeof(kInputPrefix) - 1, kInputPrefix) != 0) return false;
  char* end = nullptr;
  const unsigned long index = std::strtoul(message.c_str() + sizeof(kInputPrefix) - 1, &end, 10);
  if (index >= inputs.size()) return false;
  const std::string named = " (" + inputs[index] + "): ";
  if (message.compare(end - message.c_str(), named.size(), named) != 0) return false;
  problem->index = index;
  problem->reason = inputs[index] + ": " + message.substr(end - message.c_str() + named.size());
  return true;
}

// The message with the path the library wrote named as the user did: for
// "-" the library writes a temporary file's descriptor entry.
std::string OutputNamed(std::string message, const std::string& written,
                        const std::string& output) {
  const size_t at = message.find(written);
  if (at == std::string::npos || written == output) return message;
  return message.replace(at, written.size(), "standard output");
}

// Reads every input, so that one that cannot be read is named with the
// tool's reasons (a directory, the system's reason, what the library
// found wrong in it) before the merge reads it.
std::vector<InputProblem> UnreadableInputs(const std::vector<std::string>& inputs) {
  std::vector<InputProblem> problems;
  for (size_t i = 0; i < inputs.size(); ++i) {
    DayFile file;
    std::string error;
    if (!LoadDirectory(inputs[i], inputs[i], &file, &error)) problems.push_back({i, error});
  }
  return problems;
}

// Whether the merge goes on without the input: only --skip-bad leaves one
// out, and never the base.
bool Skip(const MergeOptions& o, const InputProblem& problem) {
  if (!o.skip_bad || problem.index == 0) {
    Complain(problem.reason);
    return false;
  }
  Complain("skipped " + problem.reason);
  return true;
}

// The merge orders records by local calendar time, one mktime a record.
// With TZ unset, glibc reads the status of /etc/localtime on every call (a
// million system calls a day of records); naming that same zone in TZ lets
// it load the zone once.
void LoadLocalZoneOnce() {
  if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
}

int RunMerge(const MergeOptions& o) {
  LoadLocalZoneOnce();
  std::vector<std::string> inputs;
  const std::vector<InputProblem> unreadable = UnreadableInputs(o.files);
  size_t next = 0;
  for (size_t i = 0; i < o.files.size(); ++i) {
    if (next < unreadable.size() && unreadable[next].index == i) {
      if (!Skip(o, unreadable[next++])) return kExitFailure;
      continue;
    }
    inputs.push_back(o.files[i]);
  }
  bool skipped = inputs.size() < o.files.size();
  OutputFile output;
  std::string error;
  if (!output.OpenForLibrary(o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  // The merge names the first input it cannot take (another recorder or
  // day, no status records, a stream that cannot be decoded); left out, the
  // merge runs again on the rest.
  for (;;) {
    std::vector<const char*> paths;
    for (const std::string& input : inputs) paths.push_back(input.c_str());
    bbk_error_t failure;
    TakeLibraryMessages();
    bbk_write_options_t options = BBK_WRITE_OPTIONS_INIT;
    options.compressor = o.compressor;
    if (bbk_merge_files(paths.data(), paths.size(), output.library_path().c_str(), &options,
                        &failure) == BBK_OK) {
      break;
    }
    InputProblem problem;
    if (!ProblemOf(failure, inputs, &problem)) {
      Complain(OutputNamed(failure.message, output.library_path(), o.output));
      return kExitFailure;
    }
    if (!Skip(o, problem)) return kExitFailure;
    inputs.erase(inputs.begin() + static_cast<std::ptrdiff_t>(problem.index));
    skipped = true;
  }
  if (!output.Commit(&error)) {
    Complain(error);
    return kExitFailure;
  }
  return skipped ? kExitPartial : kExitSuccess;
}

}  // namespace

Command AddMergeCommand(CLI::App* root, const GlobalOptions*) {
  auto options = std::make_shared<MergeOptions>();
  CLI::App* app = root->add_subcommand("merge", "Merge the day files of one recorder by time");
  app->add_option("OUT", options->output, "Black-box file to write ('-': standard output)")
      ->required();
  app->add_option("FILE", options->files, "Day files, the base file first")->required();
  app->add_flag("--skip-bad", options->skip_bad,
                "Leave out, and name, each input other than the base that cannot be merged");
  AddCompressionOption(app, &options->compressor);
  app->footer(kMergeFooter);
  return Command{app, [options] { return RunMerge(*options); }};
}

}  // namespace tools
}  // namespace bbkconv
