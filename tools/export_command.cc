// bbkconv export: the trips, stops and alarms of a day as GPX, KML or
// GeoJSON, and its records as CSV.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_stream_analysis.h"
#include "camera_stream_cursor.h"
#include "commands.h"
#include "csv_columns.h"
#include "csv_day.h"
#include "csv_writer.h"
#include "day_analysis.h"
#include "day_reader.h"
#include "input_file.h"
#include "main_stream_analysis.h"
#include "main_stream_cursor.h"
#include "output_file.h"
#include "time_options.h"
#include "track_builder.h"
#include "track_export.h"

namespace bbkconv {
namespace tools {
namespace {

// This text repeats defaults that are set elsewhere: +00:00 in ExportOptions, GPX 1.1 in
// WriteTrackDocument, the trip and stop thresholds in the library. A change to one of them has to
// be made here too.
constexpr char kExportFooter[] =
    "Times: recorder times carry no time zone; they are the recorder's own clock.\n"
    "GPX, KML and GeoJSON times are UTC, computed as recorder time minus\n"
    "--utc-offset (default +00:00: the recorder clock is taken to be UTC). CSV\n"
    "keeps the recorder times as they are. --from and --to select a time of day\n"
    "on the recorder clock.\n"
    "Tracks: the library's analysis finds the trips and stops (default\n"
    "thresholds: moving from 5 km/h, a trip from 300 s or 500 m of motion, a stop\n"
    "from 300 s still) over cleaned positions (no fix, 0,0, repeated times and\n"
    "jumps above 250 km/h left out). Each trip is one track: in GPX one <trkseg>\n"
    "per trip with speed (m/s), course and outside temperature per point (GPX 1.1:\n"
    "the gpxtpx:TrackPointExtension; --gpx-version 1.0: GPX 1.0's own <speed> and\n"
    "<course>); in KML (2.2) one Folder per trip with a LineString and a gx:Track\n"
    "carrying speed, ignition and temperature per point; in GeoJSON one\n"
    "LineString Feature per trip with its figures and per-point arrays. Stops,\n"
    "alarm episodes and camera events are waypoints, Point placemarks or Point\n"
    "Features. A day without trips gives a valid document without tracks.\n"
    "--all-points: in place of the trips, one track over all cleaned positions, a\n"
    "new segment after a dropped position or more than 60 s without one.\n"
    "CSV: one row per status record, every field, the input of 'bbkconv write'.\n"
    "CSV with --all: the lossless set, a directory (-o DIR, made when missing) of\n"
    "one CSV per record family, a column per field of the library's record\n"
    "struct: status.csv, alarms.csv, transit_bus.csv, car_bus.csv, obd.csv,\n"
    "personnel.csv, camera_events.csv (the status stream's), and header.csv (one\n"
    "row: terminal id, date, device texts, input names). 'bbkconv write\n"
    "--from-csv DIR' writes it back into a file whose records equal these.\n"
    "Examples:\n"
    "  bbkconv export day.bbk --format gpx -o day.gpx --utc-offset +08:00\n"
    "  bbkconv export day.bbk --format kml -o day.kml\n"
    "  bbkconv export day.bbk --format gpx --gpx-version 1.0 --all-points -o all.gpx\n"
    "  bbkconv export day.bbk --format csv --from 08:00:00 --to 09:30:00 > morning.csv\n"
    "  bbkconv export day.bbk --format csv --all -o day.d";

// Values are kept as typed, and an empty text means that the option was not given. For that reason
// gpx_version does not start as "1.1": RunExport must be able to tell an explicit --gpx-version,
// which it refuses for other formats, from none.
struct ExportOptions {
  std::string file;
  std::string format;
  std::string output = "-";
  std::string from;
  std::string to;
  std::string bwc;
  std::string utc_offset = "+00:00";
  std::string gpx_version;
  bool all = false;
  bool all_points = false;
};

// The track formats' document of the analysed day, laid out in o.format;
// day gives the alarm texts and the camera events.
bool WriteTrackDocument(const ExportOptions& o, const bbk_analysis_t* analysis,
                        const DayRecords& day, const std::string& name, FILE* out,
                        std::string* error) {
  TrackDocument document;
  // The mode only changes how the document is built; the three writers below get the same kind of
  // document either way.
  const TrackMode mode = o.all_points ? TrackMode::kAllPoints : TrackMode::kTrips;
  if (!BuildTrackDocument(analysis, day, name, mode, &document, error)) return false;
  bool written = false;
  if (o.format == "gpx") {
    // An empty gpx_version is not "1.0" and so gives version 1.1, the default.
    written = WriteGpx(document, o.gpx_version == "1.0" ? GpxVersion::k10 : GpxVersion::k11, out);
  } else if (o.format == "kml") {
    written = WriteKml(document, out);
  } else {
    written = WriteGeoJson(document, out);
  }
  // The writers return no text of their own, so a general one is set. The callers replace it with
  // output.write_failure() when the output knows more.
  if (!written) *error = "cannot write the export";
  return written;
}

// The track formats' document of the day, laid out in o.format.
bool WriteTrackExport(const ExportOptions& o, const DayRecords& day, const bbk_header_t& header,
                      const std::string& name, int32_t offset, FILE* out, std::string* error) {
  Analysis analysis;
  // The document is written only if the analysis succeeded. The analysis is released on return,
  // when the document has been written out in full.
  return AnalyzeDay(day, header, offset, &analysis, error) &&
         WriteTrackDocument(o, analysis.get(), day, name, out, error);
}

// The analysis of the stream the export names (the camera's with --bwc,
// else the main stream), in window, through the cursors.
bool AnalyzeStreamed(const ExportOptions& o, const GlobalOptions& global, const InputFile& input,
                     const DayFile& file, const TimeWindow& window, int32_t offset,
                     Analysis* analysis, DayRecords* marks, std::string* error) {
  // A camera id takes precedence over the main stream, the same rule as in CheckStreamed and
  // VisitStreamed; the three must agree, or the stream checked would not be the one exported.
  // marks receives the alarm texts and camera events that WriteTrackDocument takes besides the
  // analysis.
  if (!o.bwc.empty()) {
    return AnalyzeCameraStream(input.name(), file, o.bwc, window, global, offset, analysis, marks,
                               error);
  }
  return AnalyzeMainStream(input.name(), file, window, global, offset, analysis, marks, error);
}

// The track formats of a stream: each sample goes to the analysis as the
// cursor hands it out, so that the stream's records are never held.
int ExportStreamedTracks(const ExportOptions& o, const GlobalOptions& global,
                         const InputFile& input, const DayFile& file, const TimeWindow& window,
                         int32_t offset) {
  std::string error;
  Analysis analysis;
  DayRecords marks;
  // The whole stream is analysed before the output is opened, so a stream that cannot be read ends
  // the command with the output unopened.
  if (!AnalyzeStreamed(o, global, input, file, window, offset, &analysis, &marks, &error)) {
    Complain(error);
    return kExitFailure;
  }
  OutputFile output;
  if (!output.OpenStream(o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  // The document is named after the camera if one was asked for, otherwise after the terminal id
  // in the header. RunExport uses the same rule for records read through the exports.
  const std::string name = o.bwc.empty() ? std::string(file.header().terminal_id) : o.bwc;
  const bool written = WriteTrackDocument(o, analysis.get(), marks, name, output.stream(), &error);
  if (!written && !output.write_failure().empty()) error = output.write_failure();
  // Commit is skipped when writing failed, so error still holds the writer's reason at the message
  // below.
  if (!written || !output.Commit(&error)) {
    Complain(error);
    return kExitFailure;
  }
  return kExitSuccess;
}

// The check of the stream the export names, before any output is opened.
bool CheckStreamed(const ExportOptions& o, const InputFile& input, const DayFile& file,
                   const TimeWindow& window, std::string* error) {
  // CSV rows leave while the stream is being read, so damage found midway would come after rows
  // were already written. The check finds it first. The track formats need no such call here,
  // because their analysis is finished before they write.
  if (!o.bwc.empty()) return CheckCameraStream(input.name(), file, o.bwc, error);
  std::vector<BwcEventRecord> events;  // not exported; checked as the other formats do
  return CheckMainStream(input.name(), file, window, &events, error);
}

// Hands each status record (camera sample with --bwc) in window to visit.
bool VisitStreamed(const ExportOptions& o, const GlobalOptions& global, const InputFile& input,
                   const DayFile& file, const TimeWindow& window,
                   const std::function<void(const StatusRecord&)>& visit, std::string* error) {
  // Camera samples reach visit as StatusRecord values too, so one set of CSV columns serves both
  // kinds of stream.
  if (!o.bwc.empty()) {
    return VisitCameraStream(input.name(), file, o.bwc, window, global, visit, nullptr, error);
  }
  return VisitMainStatus(input.name(), file, window, global, visit, error);
}

// export --format csv of a stream: each row written as the cursor hands its
// record out, so that the stream's records are never held.
int ExportStreamedCsv(const ExportOptions& o, const GlobalOptions& global, const InputFile& input,
                      const DayFile& file, const TimeWindow& window) {
  std::string error;
  if (!CheckStreamed(o, input, file, window, &error)) {
    Complain(error);
    return kExitFailure;
  }
  OutputFile output;
  if (!output.OpenStream(o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  FILE* out = output.stream();
  // Written before the first record is read, so a window that holds no record still gives a CSV
  // with its header row.
  WriteCsvHeader(CsvColumns(), out);
  const bool read = VisitStreamed(
      o, global, input, file, window,
      [&](const StatusRecord& r) { WriteCsvRow(CsvColumns(), &r, out); }, &error);
  // The row callback does not look at the result of a write. The stream's error flag stays set
  // once a write has failed, so this single test covers the header and the rows.
  const bool written = read && std::ferror(out) == 0;
  // After a failed read, error already tells why, and the output is asked for a reason only when
  // reading went well.
  if (read && !written && !output.write_failure().empty()) error = output.write_failure();
  if (!written || !output.Commit(&error)) {
    Complain(error);
    return kExitFailure;
  }
  return kExitSuccess;
}

// export --all: every family through the cursors, as the CSV set.
int RunExportSet(const ExportOptions& o) {
  // The set is a directory of files for the whole day, so standard output, a time window and a
  // single camera are refused. For example, --all --format csv without -o leaves output at "-" and
  // ends here with kExitUsage, before the input is opened.
  if (o.format != "csv" || o.output == "-" || !o.from.empty() || !o.to.empty() || !o.bwc.empty()) {
    Complain("--all: needs --format csv and -o DIR, and takes no --from, --to or --bwc");
    return kExitUsage;
  }
  InputFile input;
  CsvDay day;
  std::string error;
  // The steps run left to right and stop at the first failure: the CSV files are begun only after
  // the whole day was read, and error holds the text of the step that failed.
  if (!input.Open(o.file, &error) || !ReadDayOfFile(input.path(), input.name(), &day, &error) ||
      !WriteDayCsvs(day, o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  return kExitSuccess;
}

int RunExport(const ExportOptions& o, const GlobalOptions& global) {
  // Taken first because the set has option rules of its own and writes a directory in place of one
  // output stream.
  if (o.all) return RunExportSet(o);
  // The option checks from here to the opening of the input return kExitUsage; failures after that
  // return kExitFailure. Scripts can tell a wrong command line from a bad file by this, so a new
  // option check belongs above the input.
  if (!o.gpx_version.empty() && o.format != "gpx") {
    Complain("--gpx-version: needs --format gpx");
    return kExitUsage;
  }
  if (o.all_points && o.format == "csv") {
    Complain("--all-points: needs --format gpx, kml or geojson");
    return kExitUsage;
  }
  TimeWindow window;
  std::string error;
  int32_t offset = 0;
  if (!MakeTimeWindow(o.from, o.to, &window, &error)) {
    Complain(error);
    return kExitUsage;
  }
  // Checked for csv as well, although only the track formats use the offset, so a malformed value
  // is refused whatever the format. +08:00 stands for a clock 28800 seconds east of UTC.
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
  // The read exports remain for --verbose, whose point is their diagnostic
  // lines, and for the files the cursors do not read as they do.
  const bool streamed = o.bwc.empty() ? CursorsReadMainStream(file, global)
                                      : CursorsReadCameraStream(file, o.bwc, global);
  // CSV needs neither the analysis nor the offset and so has its own path; the next line takes the
  // three track formats.
  if (streamed && o.format == "csv") return ExportStreamedCsv(o, global, input, file, window);
  if (streamed) return ExportStreamedTracks(o, global, input, file, window, offset);
  // From here on the records of the chosen stream are held in memory together, unlike on the two
  // cursor paths above.
  DayRecords day;
  // Tested before the main stream is looked for, because a camera export also works on a file that
  // has no main stream.
  if (!o.bwc.empty()) {
    if (!ReadCameraStream(input.path(), input.name(), file, o.bwc, window, global, &day, &error)) {
      Complain(error);
      return kExitFailure;
    }
  } else if (MainStreamIndex(file) < 0) {
    // ReadMainStream requires an index of at least 0, so a file with nothing but camera streams
    // has to be turned away here.
    Complain(input.name() + ": no status stream; name a camera with --bwc");
    return kExitFailure;
  } else if (!ReadMainStream(input.path(), input.name(), file, window, global, &day, &error)) {
    Complain(error);
    return kExitFailure;
  }
  OutputFile output;
  // Opened only after the records were read, as on the cursor paths.
  if (!output.OpenStream(o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  const std::string name = o.bwc.empty() ? std::string(file.header().terminal_id) : o.bwc;
  // WriteCsv is given no error text, so when it fails, the reason can come only from
  // output.write_failure() below.
  const bool written = o.format == "csv" ? WriteCsv(day.status, output.stream())
                                         : WriteTrackExport(o, day, file.header(), name, offset,
                                                            output.stream(), &error);
  // A writer that fails on the stream leaves the reason to the output.
  if (!written && !output.write_failure().empty()) error = output.write_failure();
  if (!written || !output.Commit(&error)) {
    Complain(error);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

Command AddExportCommand(CLI::App* root, const GlobalOptions* global) {
  // Shared between the parser, which fills the fields later, and the callback, which keeps them
  // alive. global is captured as a bare pointer and read when the command runs, so it sees the
  // flags as parsed, and what it points to has to outlive the Command.
  auto options = std::make_shared<ExportOptions>();
  CLI::App* app = root->add_subcommand("export", "Export a day as GPX, KML, GeoJSON or CSV");
  app->add_option("FILE", options->file, "Black-box file ('-' for standard input)")->required();
  // WriteTrackDocument relies on this check: it writes GeoJSON for whatever is neither gpx nor
  // kml. A format added to the list needs a branch there.
  app->add_option("-f,--format", options->format, "gpx, kml, geojson or csv")
      ->required()
      ->check(CLI::IsMember({"gpx", "kml", "geojson", "csv"}));
  app->add_option("-o,--output", options->output, "Output file ('-': standard output)");
  app->add_option("--from", options->from, "First time of day, HH:MM:SS (recorder clock)");
  app->add_option("--to", options->to, "Last time of day, HH:MM:SS (recorder clock)");
  app->add_option("--bwc", options->bwc, "Export the stream of this camera id");
  app->add_option("--utc-offset", options->utc_offset,
                  "Offset of the recorder clock from UTC, +HH:MM or -HH:MM (default +00:00)");
  app->add_option("--gpx-version", options->gpx_version, "With --format gpx: 1.1 (default) or 1.0")
      ->check(CLI::IsMember({"1.0", "1.1"}));
  app->add_flag("--all-points", options->all_points,
                "Tracks: one track over all cleaned positions in place of one per trip");
  app->add_flag("--all", options->all,
                "With --format csv: every record family and the header, one CSV each in the "
                "directory -o DIR");
  app->footer(kExportFooter);
  return Command{app, [options, global] { return RunExport(*options, *global); }};
}

}  // namespace tools
}  // namespace bbkconv
