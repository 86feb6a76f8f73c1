// bbkconv report: a file's day as one self-contained HTML page.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "fleet_analysis.h"
#include "fleet_options.h"
#include "input_file.h"
#include "output_file.h"
#include "report_page.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kReportAbout[] =
    "One HTML file that needs nothing else (no network, no script): the summary\n"
    "figures and how the time was spent, the track drawn to scale and coloured by\n"
    "speed with the trips, stops, start and end marked, the speed and the\n"
    "temperatures over time, the alarms as episodes per type, and the trips and\n"
    "stops tables. Lines are drawn simplified to what the drawing can show; the\n"
    "figures are the analysis's own.\n";
constexpr char kReportExamples[] =
    "Examples:\n"
    "  bbkconv report day.bbk -o day.html\n"
    "  bbkconv report day.bbk -o day.html --utc-offset +08:00 --min-stop-duration 600";

// The parser writes into these fields through the addresses bound in AddReportCommand, so the
// object must stay in place until parsing is done.
struct ReportOptions {
  std::string file;
  std::string output;
  AnalysisFlags analysis;
};

int RunReport(const ReportOptions& o) {
  bbk_analysis_options_t options;
  std::string error;
  // Flags are checked before the input is opened, so a bad value ends with the usage exit code and
  // nothing read; each later failure returns kExitFailure.
  if (!MakeAnalysisOptions(o.analysis, &options, &error)) {
    Complain(error);
    return kExitUsage;
  }
  InputFile input;
  FleetDay day;
  // The || runs the analysis only after a successful Open, and error holds the message of the step
  // that failed.
  if (!input.Open(o.file, &error) ||
      !AnalyzeDayFile(input.path(), input.name(), options, true, &day, &error)) {
    Complain(error);
    return kExitFailure;
  }
  // The page is built whole in memory before the output is opened, so a failed analysis returns
  // without touching the output.
  const std::string page = MakeDayReport(day);
  OutputFile output;
  if (!output.OpenStream(o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  // A count short of page.size() means a write error; the || below then skips Commit, so an
  // incomplete page is not committed.
  const bool written = std::fwrite(page.data(), 1, page.size(), output.stream()) == page.size();
  if (!written) error = output.write_failure();
  if (!written || !output.Commit(&error)) {
    Complain(error);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

Command AddReportCommand(CLI::App* root, const GlobalOptions*) {
  // Shared because parsing fills the options after this function has returned; the lambda's copy
  // of the pointer keeps them alive for the run.
  auto options = std::make_shared<ReportOptions>();
  CLI::App* app = root->add_subcommand("report", "Write a day report of a file as one HTML page");
  app->add_option("FILE", options->file, "Black-box file ('-' for standard input)")->required();
  app->add_option("-o,--output", options->output, "HTML file to write ('-': standard output)")
      ->required();
  AddAnalysisOptions(app, &options->analysis);
  app->footer(std::string(kReportAbout) + kAnalysisOptionsHelp + kReportExamples);
  return Command{app, [options] { return RunReport(*options); }};
}

}  // namespace tools
}  // namespace bbkconv
