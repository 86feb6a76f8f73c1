// bbkconv: the command-line tool over the library: looks into black-box
// files, checks them, exports their tracks and writes new ones.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "commands.h"
#include "diagnostics.h"

using bbkconv::tools::Command;
using bbkconv::tools::Complain;
using bbkconv::tools::GlobalOptions;

namespace {

constexpr char kDescription[] =
    "bbkconv: look into, check, export and write vehicle black-box files.\n"
    "Data goes to standard output, diagnostics to standard error. Exit codes: 0 success, "
    "1 failure, 2 usage error.";

int Run(int argc, char** argv) {
  CLI::App app(kDescription, "bbkconv");
  // The version of the library the tool runs with.
  app.set_version_flag("--version", std::string(bbk_version_string()));
  app.require_subcommand(1);
  app.fallthrough();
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
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    Complain(e.what());
    std::fputs("Run with --help for more information.\n", stderr);
    return bbkconv::tools::kExitUsage;
  }
  bbkconv::tools::InstallLibraryLog(global.verbose);
  for (const Command& command : commands) {
    if (command.app->parsed()) return command.run();
  }
  return bbkconv::tools::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    Complain("out of memory");
  } catch (const std::exception& e) {
    Complain(e.what());
  }
  return bbkconv::tools::kExitFailure;
}
