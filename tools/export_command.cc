// bbkconv export: the track and records of a day as GPX, GeoJSON or CSV.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "csv_day.h"
#include "csv_writer.h"
#include "day_reader.h"
#include "input_file.h"
#include "output_file.h"
#include "time_options.h"
#include "track_export.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kExportFooter[] =
    "Times: recorder times carry no time zone; they are the recorder's own clock.\n"
    "GPX and GeoJSON times are UTC, computed as recorder time minus --utc-offset\n"
    "(default +00:00: the recorder clock is taken to be UTC). CSV keeps the\n"
    "recorder times as they are. --from and --to select a time of day on the\n"
    "recorder clock.\n"
    "GPX: one track, a new segment after a gap in valid fixes (a record without a\n"
    "fix, or more than 60 s), alarms and camera events as waypoints at the nearest\n"
    "fix. GeoJSON: the track as a (Multi)LineString, alarms and events as Points.\n"
    "CSV: one row per status record, every field, the input of 'bbkconv write'.\n"
    "CSV with --all: the lossless set, a directory (-o DIR, made when missing) of\n"
    "one CSV per record family, a column per field of the library's record\n"
    "struct: status.csv, alarms.csv, transit_bus.csv, car_bus.csv, obd.csv,\n"
    "personnel.csv, camera_events.csv (the status stream's), and header.csv (one\n"
    "row: terminal id, date, device texts, input names). 'bbkconv write\n"
    "--from-csv DIR' writes it back into a file whose records equal these.\n"
    "Examples:\n"
    "  bbkconv export day.bbk --format gpx -o day.gpx --utc-offset +08:00\n"
    "  bbkconv export day.bbk --format csv --from 08:00:00 --to 09:30:00 > morning.csv\n"
    "  bbkconv export day.bbk --format csv --all -o day.d";

struct ExportOptions {
  std::string file;
  std::string format;
  std::string output = "-";
  std::string from;
  std::string to;
  std::string bwc;
  std::string utc_offset = "+00:00";
  bool all = false;
};

// export --all: every family through the cursors, as the CSV set.
int RunExportSet(const ExportOptions& o) {
  if (o.format != "csv" || o.output == "-" || !o.from.empty() || !o.to.empty() || !o.bwc.empty()) {
    Complain("--all: needs --format csv and -o DIR, and takes no --from, --to or --bwc");
    return kExitUsage;
  }
  InputFile input;
  CsvDay day;
  std::string error;
  if (!input.Open(o.file, &error) || !ReadDayOfFile(input.path(), input.name(), &day, &error) ||
      !WriteDayCsvs(day, o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  return kExitSuccess;
}

int RunExport(const ExportOptions& o, const GlobalOptions& global) {
  if (o.all) return RunExportSet(o);
  TimeWindow window;
  std::string error;
  int32_t offset = 0;
  if (!MakeTimeWindow(o.from, o.to, &window, &error)) {
    Complain(error);
    return kExitUsage;
  }
  if (!ParseUtcOffset(o.utc_offset, &offset)) {
    Complain("--utc-offset: expected +HH:MM or -HH:MM, got '" + o.utc_offset + "'");
    return kExitUsage;
  }
  InputFile input;
  DayFile file;
  if (!input.Open(o.file, &error) || !LoadDirectory(input.path(), input.name(), &file, &error)) {
    Complain(error);
    return kExitFailure;
  }
  DayRecords day;
  if (!o.bwc.empty()) {
    if (!ReadCameraStream(input.path(), input.name(), file, o.bwc, window, global, &day, &error)) {
      Complain(error);
      return kExitFailure;
    }
  } else if (MainStreamIndex(file) < 0) {
    Complain(input.name() + ": no status stream; name a camera with --bwc");
    return kExitFailure;
  } else if (!ReadMainStream(input.path(), input.name(), file, window, global, &day, &error)) {
    Complain(error);
    return kExitFailure;
  }
  OutputFile output;
  if (!output.OpenStream(o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  const TrackExport track{&day, o.bwc.empty() ? std::string(file.header().terminal_id) : o.bwc,
                          offset};
  bool written = false;
  if (o.format == "gpx") {
    written = WriteGpx(track, output.stream());
  } else if (o.format == "geojson") {
    written = WriteGeoJson(track, output.stream());
  } else {
    written = WriteCsv(day.status, output.stream());
  }
  // The writers fail only when the stream does, and the output knows why.
  if (!written) error = output.write_failure();
  if (!written || !output.Commit(&error)) {
    Complain(error);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

Command AddExportCommand(CLI::App* root, const GlobalOptions* global) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* app = root->add_subcommand("export", "Export a day as GPX, GeoJSON or CSV");
  app->add_option("FILE", options->file, "Black-box file ('-' for standard input)")->required();
  app->add_option("-f,--format", options->format, "gpx, geojson or csv")
      ->required()
      ->check(CLI::IsMember({"gpx", "geojson", "csv"}));
  app->add_option("-o,--output", options->output, "Output file ('-': standard output)");
  app->add_option("--from", options->from, "First time of day, HH:MM:SS (recorder clock)");
  app->add_option("--to", options->to, "Last time of day, HH:MM:SS (recorder clock)");
  app->add_option("--bwc", options->bwc, "Export the stream of this camera id");
  app->add_option("--utc-offset", options->utc_offset,
                  "Offset of the recorder clock from UTC, +HH:MM or -HH:MM (default +00:00)");
  app->add_flag("--all", options->all,
                "With --format csv: every record family and the header, one CSV each in the "
                "directory -o DIR");
  app->footer(kExportFooter);
  return Command{app, [options, global] { return RunExport(*options, *global); }};
}

}  // namespace tools
}  // namespace bbkconv
