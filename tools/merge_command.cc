// bbkconv merge: the day files of one recorder merged by time with the
// library's merge export and written as one file.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bbkconv/merge_export.h"
#include "bbkconv/write_exports.h"
#include "commands.h"
#include "day_reader.h"
#include "header_texts.h"
#include "output_file.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kMergeFooter[] =
    "The first FILE is the base: the others are merged into it when they carry its\n"
    "recorder id and start on its first day; records of the same second keep the\n"
    "earlier file's. The result holds the status and alarm records, with the base\n"
    "file's header texts.\n"
    "Example:\n  bbkconv merge day.bbk day-part1.bbk day-part2.bbk";

struct MergeOptions {
  std::string output;
  std::vector<std::string> files;
};

std::string MergeFailure(int32_t result) {
  switch (result) {
    case -1: return "nothing to merge";
    case -2: return "the base file's recorder id does not match";
    case -3: return "out of memory";
    default: return "merge failed with code " + std::to_string(result);
  }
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
  DayFile base;
  std::string error;
  if (!LoadDirectory(o.files.front(), o.files.front(), &base, &error)) {
    Complain(error);
    return kExitFailure;
  }
  std::vector<StatusRecord> records;
  std::vector<PinfoRecord> people;
  std::vector<TimeRange> ranges;
  std::vector<AlarmRecord> alarms;
  std::vector<ObdRecord> obd;
  const std::string terid = base.header().terminal_id;
  TakeLibraryMessages();
  const int32_t merged =
      MergeJsonFileExBBkStruct(&o.files, &terid, &records, &people, &ranges, 0, &alarms, &obd);
  if (merged != 0) {
    Complain(WithLibraryReason(MergeFailure(merged)));
    return kExitFailure;
  }
  OutputFile output;
  if (!output.OpenForLibrary(o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  const HeaderInfo info = HeaderInfoOf(base.header());
  const char* date = base.header().date;
  TakeLibraryMessages();
  if (!ConvertBBKStructToBsonFileEx2(&info, date[0] == '\0' ? nullptr : date, records.data(),
                                     static_cast<uint32_t>(records.size()), nullptr, 0,
                                     output.library_path().c_str(),
                                     static_cast<int32_t>(alarms.size()), alarms.data())) {
    Complain(WithLibraryReason(o.output + ": the library did not write the file"));
    return kExitFailure;
  }
  if (!output.Commit(&error)) {
    Complain(error);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

Command AddMergeCommand(CLI::App* root, const GlobalOptions*) {
  auto options = std::make_shared<MergeOptions>();
  CLI::App* app = root->add_subcommand("merge", "Merge the day files of one recorder by time");
  app->add_option("OUT", options->output, "Black-box file to write ('-': standard output)")
      ->required();
  app->add_option("FILE", options->files, "Day files, the base file first")->required();
  app->footer(kMergeFooter);
  return Command{app, [options] { return RunMerge(*options); }};
}

}  // namespace tools
}  // namespace bbkconv
