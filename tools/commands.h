// The subcommands of the bbkconv tool. Each Add*Command registers one
// subcommand with its options on the root and returns how to run it once
// the command line has been parsed.
#ifndef BBKCONV_TOOLS_COMMANDS_H_
#define BBKCONV_TOOLS_COMMANDS_H_

#include <functional>

#include "diagnostics.h"

namespace CLI {
class App;
}  // namespace CLI

namespace bbkconv {
namespace tools {

// Exit codes of the tool.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitPartial = 3;       // some inputs were skipped (merge --skip-bad), or
                                      // salvage lost records
constexpr int kExitWarningsOnly = 4;  // validate: warnings, no errors

struct Command {
  CLI::App* app = nullptr;
  std::function<int()> run;  // the exit code
};

// global is filled by the parse and must outlive the commands.
Command AddInfoCommand(CLI::App* root, const GlobalOptions* global);
Command AddDumpCommand(CLI::App* root, const GlobalOptions* global);
Command AddValidateCommand(CLI::App* root, const GlobalOptions* global);
Command AddExportCommand(CLI::App* root, const GlobalOptions* global);
Command AddWriteCommand(CLI::App* root, const GlobalOptions* global);
Command AddMergeCommand(CLI::App* root, const GlobalOptions* global);
Command AddSalvageCommand(CLI::App* root, const GlobalOptions* global);
Command AddTripsCommand(CLI::App* root, const GlobalOptions* global);
Command AddStopsCommand(CLI::App* root, const GlobalOptions* global);
Command AddSummaryCommand(CLI::App* root, const GlobalOptions* global);
Command AddReportCommand(CLI::App* root, const GlobalOptions* global);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_COMMANDS_H_
