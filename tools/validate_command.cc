// bbkconv validate: the library's checks of the container, the directory,
// each gzip member and each document, each problem at its true offset, and
// the tool's record checks as warnings.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "commands.h"
#include "day_file.h"
#include "input_file.h"
#include "output_file.h"
#include "record_sense_checks.h"
#include "validate_findings.h"
#include "validate_output.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kValidateFooter[] =
    "Each problem is a line\n"
    "  FILE: offset N: stream K: record R: error: MESSAGE\n"
    "where \"offset N\" is the byte offset in the file (the container, the directory\n"
    "entry in the header text, the gzip member's byte, or the BSON element of an\n"
    "uncompressed stream). A problem inside a compressed stream's decoded bytes\n"
    "shows \"stream K: decoded offset D\" instead. Parts that do not apply are left\n"
    "out. A file without any problem prints \"FILE: valid\".\n"
    "Format problems are errors. The record checks are warnings: status and camera\n"
    "times earlier than or equal to the record before them, or off the header's\n"
    "date; a fix outside latitude -90 to 90 or longitude -180 to 180, or at 0, 0;\n"
    "a fix faster than 300 km/h. \"record R\" is the record's place in the stream.\n"
    "The record checks read what the library's cursors read: the status stream and\n"
    "each camera's stream, not the unnamed stream of a version 1.0.0 file.\n"
    "--json prints one JSON document per file, each on one line (NDJSON):\n"
    "  {\"file\", \"valid\" (no errors), \"errors\", \"warnings\", \"truncated\",\n"
    "   \"problems\": [{\"severity\": \"error\"|\"warning\", \"area\", \"code\", \"stream\",\n"
    "   \"record\", \"offset\", \"decoded_offset\", \"message\"}]}\n"
    "with null for what does not apply; codes 100 to 599 are the library's problem\n"
    "codes (bbk.h), 901 to 906 the record checks.\n"
    "At most 1000 problems and 1000 warnings are listed per file.\n"
    "Exit code 0 when every file is clean, 1 when a file has errors or cannot be\n"
    "read, 4 when there are warnings but no errors.\n"
    "Example:\n  bbkconv validate day.bbk\n  bbkconv validate --json *.bbk";
// The footer spells out both limits as plain text, so a change to either constant stops the build
// here until the footer is brought into line.
static_assert(kMaxPlausibleSpeedKmh == 300.0, "the help text names the speed limit");
static_assert(BBK_VALIDATE_DEFAULT_MAX_PROBLEMS == 1000, "the help text names the limit");

struct ValidateOptions {
  std::vector<std::string> files;
  bool json = false;
};

// The exit code of one file's findings.
int FileExitCode(const FileFindings& found) {
  // Errors are looked at first, so a file with one error and five warnings counts as a failure.
  if (found.Count(Severity::kError) > 0) return kExitFailure;
  if (found.Count(Severity::kWarning) > 0) return kExitWarningsOnly;
  return kExitSuccess;
}

// The worse of two exit codes: failure, then warnings, then success.
int Worse(int a, int b) {
  // The codes are compared by meaning and not by size: the footer gives failure as 1 and warnings
  // as 4, so a plain maximum of the two would let warnings hide a failure.
  if (a == kExitFailure || b == kExitFailure) return kExitFailure;
  if (a == kExitWarningsOnly || b == kExitWarningsOnly) return kExitWarningsOnly;
  return kExitSuccess;
}

// One file's findings, or false with *error set.
bool Validate(const InputFile& input, FileFindings* found, std::string* error) {
  std::string reason;
  // The reason comes without the file's name, so the name is put in front here; the two calls
  // below fill *error themselves and it is passed on as it stands.
  if (!CheckReadable(input.path(), &reason)) {
    *error = input.name() + ": " + reason;
    return false;
  }
  // The library's problems go in first, which keeps the order FileFindings states: errors, then
  // warnings.
  if (!AddLibraryProblems(input.path(), found, error)) return false;
  // The warnings get a limit of their own, equal to the library's default for problems, so one
  // full list takes no room from the other.
  return AddRecordWarnings(input.path(), BBK_VALIDATE_DEFAULT_MAX_PROBLEMS, found, error);
}

int RunValidate(const ValidateOptions& o) {
  int code = kExitSuccess;
  // The input, the error text and the findings are made anew for each name, so nothing carries
  // over from one file to the next but the exit code.
  for (const std::string& name : o.files) {
    InputFile input;
    std::string error;
    FileFindings found;
    // Validate runs only on an input that opened. When either step fails, the findings gathered so
    // far are dropped and nothing goes to standard output for this file, but the files after it
    // are still checked.
    if (!input.Open(name, &error) || !Validate(input, &found, &error)) {
      Complain(error);  // the library's and the input's messages name the file
      code = kExitFailure;
      continue;
    }
    const std::string shown =
        o.json ? FindingsJson(input.name(), found) : FindingsText(input.name(), found);
    std::fputs(shown.c_str(), stdout);
    // The code can only get worse: files that give 0, 4 and 0 end at 4, and a failure set above
    // for an unreadable file stays through every later valid one.
    code = Worse(code, FileExitCode(found));
  }
  // The result of fputs is not looked at in the loop, so a failed flush is what turns the code
  // into a failure here, even when every file was valid.
  std::string failure;
  if (!FlushStandardOutput(&failure)) {
    Complain(failure);
    code = kExitFailure;
  }
  return code;
}

}  // namespace

Command AddValidateCommand(CLI::App* root, const GlobalOptions*) {
  // CLI11 keeps references to these fields and fills them while parsing, after this function has
  // returned. The copy of the pointer held by the lambda keeps them alive, so the returned Command
  // must outlast the parsing.
  auto o = std::make_shared<ValidateOptions>();
  CLI::App* app = root->add_subcommand(
      "validate", "Check the container, every document and the records' values");
  app->add_option("FILE", o->files, "Black-box files ('-' for standard input)")->required();
  app->add_flag("--json", o->json, "One JSON document per file, one a line");
  app->footer(kValidateFooter);
  return Command{app, [o] { return RunValidate(*o); }};
}

}  // namespace tools
}  // namespace bbkconv
