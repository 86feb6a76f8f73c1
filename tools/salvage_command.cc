// bbkconv salvage: what can still be read from a damaged file, written as a
// new file by the library's bbk_salvage_file, with the records it saved and
// lost per family.
#include <CLI/CLI.hpp>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>

#include "bbkconv/bbk.h"
#include "commands.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kSalvageFooter[] =
    "Intact streams are copied as they are; of a damaged or truncated stream the\n"
    "records before the damage are kept. Prints, per family, the records saved and\n"
    "lost ('unknown' where the damaged part may have held any number). Exit status\n"
    "0 when nothing was lost, 3 when some records were lost, 1 when nothing could\n"
    "be saved.\n"
    "Example:\n  bbkconv salvage damaged.bbk -o saved.bbk";

// Filled when the command line is parsed and read only when the command runs.
struct SalvageOptions {
  std::string input;
  std::string output;
};

struct FamilyName {
  int family;
  const char* name;
};

// Each family value is also the index into the summary's saved and lost arrays. A family left out
// of this list would be neither printed nor counted in the total that decides the exit status.
constexpr FamilyName kFamilies[] = {
    {BBK_RECORDS_STATUS, "status"},
    {BBK_RECORDS_ALARM, "alarm"},
    {BBK_RECORDS_TRANSIT_BUS, "transit-bus"},
    {BBK_RECORDS_CAR_BUS, "car-bus"},
    {BBK_RECORDS_OBD, "obd"},
    {BBK_RECORDS_PERSONNEL, "personnel"},
    {BBK_RECORDS_CAMERA_STATUS, "camera-status"},
    {BBK_RECORDS_CAMERA_EVENT, "camera-event"},
    {BBK_RECORDS_CAMERA_ALARM, "camera-alarm"},
};

std::string LostText(int64_t lost) {
  return lost == BBK_SALVAGE_UNKNOWN ? std::string("unknown") : std::to_string(lost);
}

// One line per damaged stream, then one per family that had records or
// may have lost some.
int64_t PrintSummary(const bbk_salvage_summary_t& summary) {
  for (int32_t i = 0; i < summary.stream_count; ++i) {
    // The shift binds tighter than the mask, so this tests bit i: a mask of binary 101 reports
    // streams 0 and 2.
    if ((summary.damaged_streams >> i & 1u) != 0) std::printf("stream %d: damaged\n", i);
  }
  int64_t saved = 0;
  for (const FamilyName& f : kFamilies) {
    const int64_t kept = summary.records_saved[f.family];
    const int64_t lost = summary.records_lost[f.family];
    saved += kept;
    if (kept == 0 && lost == 0) continue;
    std::printf("%s: %" PRId64 " saved, %s lost\n", f.name, kept, LostText(lost).c_str());
  }
  return saved;
}

int RunSalvage(const SalvageOptions& o) {
  bbk_salvage_summary_t summary;
  bbk_error_t error;
  // On failure the summary is not read; the library's message is all that is reported.
  if (bbk_salvage_file(o.input.c_str(), o.output.c_str(), nullptr, &summary, &error) != BBK_OK) {
    Complain(error.message);
    return kExitFailure;
  }
  const int64_t saved = PrintSummary(summary);
  // No damaged stream means success even when no record was saved, as with an intact file without
  // records. With damage, one saved record is enough for the partial status, and none means
  // failure.
  if (summary.damaged_stream_count == 0) return kExitSuccess;
  return saved > 0 ? kExitPartial : kExitFailure;
}

}  // namespace

Command AddSalvageCommand(CLI::App* root, const GlobalOptions*) {
  // The options are bound by reference and filled in after this function has returned. The
  // returned action holds a share of them, which keeps them alive until it has run.
  auto options = std::make_shared<SalvageOptions>();
  CLI::App* app =
      root->add_subcommand("salvage", "Save what can be read from a damaged black-box file");
  app->add_option("IN", options->input, "Damaged black-box file")->required();
  app->add_option("-o,--output", options->output, "Black-box file to write")->required();
  app->footer(kSalvageFooter);
  return Command{app, [options] { return RunSalvage(*options); }};
}

}  // namespace tools
}  // namespace bbkconv
