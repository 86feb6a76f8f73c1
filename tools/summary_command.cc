// bbkconv summary: the figures of each day of each file, one row per file
// and day. A file that cannot be read is named and left out; the others
// are still summarised.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "fleet_analysis.h"
#include "fleet_options.h"
#include "fleet_output.h"
#include "fleet_tables.h"
#include "input_file.h"
#include "utf8_text.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kSummaryAbout[] =
    "One row per file and calendar day: distance over the cleaned positions;\n"
    "driving, idle, parked and no-data time, which add up to the day; top and\n"
    "average speed (over the driving time); trips starting on the day; status\n"
    "records; samples whose position the clean-up dropped; alarms, in all and by\n"
    "type; inside and outside temperatures. A FILE that cannot be read or analysed\n"
    "is named on standard error; with several, the others are still summarised\n"
    "and the exit code is 3.\n";
constexpr char kSummaryExamples[] =
    "Examples:\n"
    "  bbkconv summary day.bbk\n"
    "  bbkconv summary --csv --time-zone Asia/Shanghai --utc-offset +08:00 *.bbk";

struct SummaryOptions {
  std::vector<std::string> files;
  AnalysisFlags analysis;
  FormatFlags format;
};

// Works through the files one at a time, keeping results in analysed and names of failures in
// failed, and prints a single table at the end. The analysis flags are settled before a file is
// opened, so a bad flag ends the command with kExitUsage and no table.
int RunSummary(const SummaryOptions& o) {
  bbk_analysis_options_t options;
  std::string error;
  if (!MakeAnalysisOptions(o.analysis, &options, &error)) {
    Complain(error);
    return kExitUsage;
  }
  std::vector<FleetDay> analysed;
  Json::Value failed(Json::arrayValue);
  for (const std::string& name : o.files) {
    InputFile input;
    FleetDay day;
    // Open has to succeed before the analysis uses the input's path and name. Either failure
    // leaves its reason in error, and the loop goes on to the next file.
    if (!input.Open(name, &error) ||
        !AnalyzeDayFile(input.path(), input.name(), options, false, &day, &error)) {
      Complain(error);
      // A file name is raw bytes from the command line, while the JSON document needs valid UTF-8.
      failed.append(ReplaceInvalidUtf8(name));
      continue;
    }
    analysed.push_back(std::move(day));
  }
  Json::Value document(Json::objectValue);
  document["failed"] = failed;
  // With nothing analysed the table is skipped altogether. A failed print returns kExitFailure
  // even when every file was read.
  if (!analysed.empty() &&
      !PrintFleetTable(SummaryTable(analysed), o.format, document, "days", &error)) {
    Complain(error);
    return kExitFailure;
  }
  if (failed.empty()) return kExitSuccess;
  // At least one file failed by this point. One bad file out of three gives kExitPartial; a single
  // bad file gives kExitFailure.
  return analysed.empty() ? kExitFailure : kExitPartial;
}

}  // namespace

Command AddSummaryCommand(CLI::App* root, const GlobalOptions*) {
  // CLI11 writes the parsed values into these fields after this function has returned, so they
  // live on the heap and the returned lambda shares their ownership.
  auto options = std::make_shared<SummaryOptions>();
  CLI::App* app = root->add_subcommand(
      "summary", "Sum up each day of each file: distance, time driving, idle, parked, alarms");
  app->add_option("FILE", options->files, "Black-box files ('-' for standard input)")->required();
  AddFormatFlags(app, &options->format);
  AddAnalysisOptions(app, &options->analysis);
  app->footer(std::string(kSummaryAbout) + kAnalysisOptionsHelp + kSummaryExamples);
  return Command{app, [options] { return RunSummary(*options); }};
}

}  // namespace tools
}  // namespace bbkconv
