// bbkconv: the command-line tool over the library: looks into black-box
// files, checks them, exports their tracks and writes new ones.
#include <malloc.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "commands.h"
#include "diagnostics.h"
#include "standard_descriptors.h"

using bbkconv::tools::Command;
using bbkconv::tools::Complain;
using bbkconv::tools::GlobalOptions;

namespace {

constexpr char kDescription[] =
    "bbkconv: look into, check, export and write vehicle black-box files.\n"
    "Data goes to standard output, diagnostics to standard error.";
constexpr char kExitCodesFooter[] =
    "Exit codes:\n"
    "  0  success\n"
    "  1  failure (an input that cannot be read, a damaged file, an output not written)\n"
    "  2  usage error (an unknown command or option, a bad value)\n"
    "  3  partial: merge --skip-bad left out some inputs, salvage lost records, or summary\n"
    "     could not read some of its files\n"
    "  4  validate found warnings and no errors";

// "bbkconv: " + what, and where the usage is told.
int UsageError(const std::string& what, const CLI::App* command) {
  Complain(what);
  const std::string help = command != nullptr ? "bbkconv " + command->get_name() + " --help"
                                              : std::string("bbkconv --help");
  std::fprintf(stderr, "Run '%s' for the usage.\n", help.c_str());
  return bbkconv::tools::kExitUsage;
}

// The subcommand the command line named, or null.
const CLI::App* ParsedCommand(const std::vector<Command>& commands) {
  for (const Command& command : commands) {
    if (command.app->parsed()) return command.app;
  }
  return nullptr;
}

// CLI11 keeps what it could not place as extras of the root, where every
// subcommand's unknown options fall through to.
int ExtraArgumentError(const std::vector<std::string>& extras, const CLI::App* command) {
  const std::string& first = extras.front();
  if (first.size() > 1 && first[0] == '-') return UsageError("unknown option " + first, command);
  if (command == nullptr) return UsageError("unknown command " + first, nullptr);
  return UsageError("unexpected argument " + first, command);
}

int Run(int argc, char** argv) {
  CLI::App app(kDescription, "bbkconv");
  // The version of the library the tool runs with.
  app.set_version_flag("--version", std::string(bbk_version_string()));
  app.require_subcommand(0, 1);
  app.allow_extras();
  app.fallthrough();
  app.footer(kExitCodesFooter);
  GlobalOptions global;
  app.add_flag("-q,--quiet", global.quiet, "Draw no progress bar");
  app.add_flag("-v,--verbose", global.verbose, "Show the library's diagnostic lines");

  std::vector<Command> commands = {
      bbkconv::tools::AddInfoCommand(&app, &global),
      bbkconv::tools::AddDumpCommand(&app, &global),
      bbkconv::tools::AddValidateCommand(&app, &global),
      bbkconv::tools::AddExportCommand(&app, &global),
      bbkconv::tools::AddWriteCommand(&app, &global),
      bbkconv::tools::AddMergeCommand(&app, &global),
      bbkconv::tools::AddSalvageCommand(&app, &global),
      bbkconv::tools::AddTripsCommand(&app, &global),
      bbkconv::tools::AddStopsCommand(&app, &global),
      bbkconv::tools::AddSummaryCommand(&app, &global),
      bbkconv::tools::AddReportCommand(&app, &global),
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    return UsageError(e.what(), ParsedCommand(commands));
  }
  const CLI::App* parsed = ParsedCommand(commands);
  const std::vector<std::string> extras = app.remaining();
  if (!extras.empty()) return ExtraArgumentError(extras, parsed);
  if (parsed == nullptr) {
    return UsageError("a command is required: info, dump, validate, export, write or merge",
                      nullptr);
  }
  bbkconv::tools::InstallLibraryLog(global.verbose);
  for (const Command& command : commands) {
    if (command.app == parsed) return command.run();
  }
  return bbkconv::tools::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  bbkconv::tools::ReserveStandardDescriptors();
  // Every block from 128 KiB on gets a mapping of its own and goes back to
  // the system when freed. glibc otherwise raises that bound to the size of
  // each large block freed (a file image, say), after which the vectors that
  // grow while a day is read are doubled inside the heap, whose holes stay
  // resident for the rest of the command.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    Complain("out of memory");
  } catch (const std::exception& e) {
    Complain(e.what());
  }
  return bbkconv::tools::kExitFailure;
}
