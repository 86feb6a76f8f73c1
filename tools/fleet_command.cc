/*
 * Registers a one-table command with CLI11 and runs it after parsing. A run turns the flags into
 * analysis options, opens and analyses the file, has the command's own function build the table,
 * and prints it. The first step that fails ends the run with its message and exit code.
 */
#include "fleet_command.h"

#include <CLI/CLI.hpp>

#include <memory>

#include "fleet_options.h"
#include "fleet_output.h"
#include "input_file.h"
#include "utf8_text.h"

namespace bbkconv {
namespace tools {
namespace {

struct FleetCommandOptions {
  std::string file;
  AnalysisFlags analysis;
  FormatFlags format;
};

int RunFleetTable(const FleetCommandOptions& o, const FleetTableCommand& command) {
  bbk_analysis_options_t options;
  std::string error;
  // Done before the file is opened, so a bad threshold is a usage error even when FILE does not
  // exist.
  if (!MakeAnalysisOptions(o.analysis, &options, &error)) {
    Complain(error);
    return kExitUsage;
  }
  InputFile input;
  FleetDay day;
  if (!input.Open(o.file, &error) ||
      !AnalyzeDayFile(input.path(), input.name(), options, false, &day, &error)) {
    Complain(error);
    return kExitFailure;
  }
  Json::Value document(Json::objectValue);
  document["file"] = ReplaceInvalidUtf8(day.file);
  document["terminal_id"] = ReplaceInvalidUtf8(day.terminal_id);
  if (!PrintFleetTable(command.table(day), o.format, document, command.name, &error)) {
    Complain(error);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

Command AddFleetTableCommand(CLI::App* root, const FleetTableCommand& command) {
  // CLI11 writes into *options during the parse, after this function has returned. The closure in
  // the returned Command shares ownership and so keeps the bound addresses alive.
  auto options = std::make_shared<FleetCommandOptions>();
  CLI::App* app = root->add_subcommand(command.name, command.description);
  app->add_option("FILE", options->file, "Black-box file ('-' for standard input)")->required();
  AddFormatFlags(app, &options->format);
  AddAnalysisOptions(app, &options->analysis);
  app->footer(std::string(command.about) + kAnalysisOptionsHelp + command.examples);
  return Command{app, [options, command] { return RunFleetTable(*options, command); }};
}

}  // namespace tools
}  // namespace bbkconv
