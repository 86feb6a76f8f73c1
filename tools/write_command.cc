// bbkconv write: a status CSV (the one export --format csv writes) stored
// again as a black-box file through the library's status writer, or the
// CSV set of export --all through the writer handle.
#include <sys/stat.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bbkconv/write_exports.h"
#include "commands.h"
#include "compression_option.h"
#include "csv_columns.h"
#include "csv_day.h"
#include "csv_reader.h"
#include "fixed_text.h"
#include "input_file.h"
#include "output_file.h"
#include "time_text.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kWriteFooter[] =
    "From a status CSV: writes a version 1.0.2 file with one status stream, its\n"
    "alarms in the form the exported file used (--alarm-form). The header's input\n"
    "names come from the first row, its date from --date or the first row's time.\n"
    "Without a gpsValid column a row's position is valid where it gives both\n"
    "latitude and longitude (either may then be empty).\n"
    "From a directory (the CSV set of 'export --format csv --all'): writes every\n"
    "record family and the header texts of header.csv back into one file, whose\n"
    "records equal the exported file's; a family's CSV may be left out. Without a\n"
    "position_valid column the same rule as for gpsValid holds. A CSV set is\n"
    "compressed as --compression says (fast unless told); a status CSV is written\n"
    "by the legacy writer with zlib, and takes only --compression zlib.\n"
    "Every field is checked: calendar times, latitude -90 to 90, longitude -180 to\n"
    "180, each number within its field's range. LF or CRLF line ends and a UTF-8\n"
    "byte order mark are accepted. The first 20 bad lines are shown as\n"
    "FILE:LINE: column C: what was expected, and nothing is written (exit 1).\n"
    "Examples:\n"
    "  bbkconv export day.bbk --format csv -o day.csv\n"
    "  bbkconv write --from-csv day.csv --terid UNIT0001 day2.bbk\n"
    "  bbkconv export day.bbk --format csv --all -o day.d\n"
    "  bbkconv write --from-csv day.d day2.bbk";

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

constexpr int kInputCount = sizeof(StatusRecord::inputLevel) / sizeof(StatusRecord::inputLevel[0]);

struct WriteOptions {
  std::string csv;
  std::string output;
  std::string terid;
  std::string date;
  std::string alarm_form = "auto";
  int32_t compressor = BBK_COMPRESSOR_FAST;
  bool compression_given = false;
};

// The decoder gives every record of a stream whose documents carry alarm
// arrays this input pattern; records of the alarm-object form never show
// it, since there an input out of alarm has alarm level 1.
bool ShowsAlarmArrayForm(const StatusRecord& r) {
  if (r.inputsValid != 0) return false;
  for (int i = 0; i < kInputCount; ++i) {
    if (r.inputLevel[i] != 1 || r.inputAlarmLevel[i] != 0 || r.inputNames[i][0] != '\0') {
      return false;
    }
  }
  return true;
}

bool UseAlarmArrays(const std::string& form, const std::vector<StatusRecord>& records) {
  if (form != "auto") return form == "array";
  for (const StatusRecord& r : records) {
    if (!ShowsAlarmArrayForm(r)) return false;
  }
  return !records.empty();
}

// The status decoder reports input names without setting inputsValid when
// no input is in alarm, while the writer stores the names only with
// inputsValid set. Such a row is written with inputsValid set, which stores
// its names and no alarm, so that it reads back as it was exported.
void MarkNamedInputsValid(StatusRecord* r) {
  if (r->inputsValid != 0) return;
  bool named = false;
  for (int i = 0; i < kInputCount; ++i) {
    if (r->inputLevel[i] == r->inputAlarmLevel[i]) return;
    named = named || r->inputNames[i][0] != '\0';
  }
  if (named) r->inputsValid = 1;
}

bool ReadCsvFile(const InputFile& input, std::vector<StatusRecord>* records,
                 CsvProblems* problems) {
  std::unique_ptr<FILE, FileCloser> in(std::fopen(input.path().c_str(), "rb"));
  if (!in) {
    problems->Add("cannot open " + input.name() + ": " + std::strerror(errno));
    return false;
  }
  return ReadCsvRecords(in.get(), input.name(), CsvColumns(), records, problems);
}

// The bad lines go out as they are, FILE:LINE first, so that editors and
// grep can find them; the summary says that nothing was written.
void ReportProblems(const CsvProblems& problems) {
  for (const std::string& line : problems.shown()) std::fprintf(stderr, "%s\n", line.c_str());
  std::string summary =
      std::to_string(problems.count()) + " problem" + (problems.count() == 1 ? "" : "s");
  if (problems.count() > problems.shown().size()) {
    summary += ", the first " + std::to_string(problems.shown().size()) + " shown";
  }
  Complain(summary + "; nothing written");
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The CSV set of export --all, written through the writer handle; --terid
// and --date replace the texts of header.csv when given.
int RunWriteSet(const WriteOptions& o) {
  if (o.alarm_form != "auto") {
    Complain("--alarm-form: the writer of a CSV set chooses the alarm form");
    return kExitUsage;
  }
  CsvDay day;
  if (!FitsSlot(o.date, sizeof(day.header.date))) {
    Complain("--date: at most " + std::to_string(sizeof(day.header.date) - 1) + " bytes");
    return kExitUsage;
  }
  CsvProblems problems;
  if (!ReadDayCsvs(o.csv, &day, &problems)) {
    ReportProblems(problems);
    return kExitFailure;
  }
  if (!o.terid.empty()) CopyToSlot(o.terid, day.header.terminal_id);
  if (!o.date.empty()) CopyToSlot(o.date, day.header.date);
  OutputFile output;
  std::string error;
  if (!output.OpenForLibrary(o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  if (!WriteDayFile(day, output.library_path(), o.compressor, &error)) {
    Complain(o.output + ": " + error);
    return kExitFailure;
  }
  if (!output.Commit(&error)) {
    Complain(error);
    return kExitFailure;
  }
  return kExitSuccess;
}

int RunWrite(const WriteOptions& o) {
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  // The writer handle takes the same 23 bytes.
  if (!FitsSlot(o.terid, sizeof(info.terminalId))) {
    Complain("--terid: at most " + std::to_string(sizeof(info.terminalId) - 1) + " bytes");
    return kExitUsage;
  }
  CopyToSlot(o.terid, info.terminalId);
  if (o.csv != "-" && IsDirectory(o.csv)) return RunWriteSet(o);
  if (o.compression_given && o.compressor != BBK_COMPRESSOR_ZLIB) {
    Complain("--compression: a status CSV is written by the legacy writer, with zlib");
    return kExitUsage;
  }
  InputFile input;
  std::vector<StatusRecord> records;
  std::string error;
  if (!input.Open(o.csv, &error)) {
    Complain(error);
    return kExitFailure;
  }
  CsvProblems problems;
  if (!ReadCsvFile(input, &records, &problems)) {
    ReportProblems(problems);
    return kExitFailure;
  }
  const bool arrays = UseAlarmArrays(o.alarm_form, records);
  if (!arrays) {
    for (StatusRecord& r : records) MarkNamedInputsValid(&r);
  }
  if (!records.empty()) {
    std::memcpy(info.inputNames, records.front().inputNames, sizeof(info.inputNames));
  }
  std::string date = o.date;
  if (date.empty() && !records.empty()) date = FormatTimeText(records.front().time);
  OutputFile output;
  if (!output.OpenForLibrary(o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  TakeLibraryMessages();
  const char* date_text = date.empty() ? nullptr : date.c_str();
  const bool written =
      arrays ? ConvertBBKStructToBsonFileEx1(&info, date_text, records.data(),
                                             static_cast<int32_t>(records.size()), nullptr, 0,
                                             output.library_path().c_str())
             : ConvertBBKStructToBsonFile(nullptr, date_text, &records,
                                          output.library_path().c_str(), &info);
  if (!written) {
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

Command AddWriteCommand(CLI::App* root, const GlobalOptions*) {
  auto options = std::make_shared<WriteOptions>();
  CLI::App* app =
      root->add_subcommand("write", "Write a black-box file from a status CSV or a CSV set");
  app->add_option("--from-csv", options->csv,
                  "Status CSV ('-' for standard input), or a directory of export --all")
      ->required();
  app->add_option("OUT", options->output, "Black-box file to write ('-': standard output)")
      ->required();
  app->add_option("--terid", options->terid, "Recorder id of the header");
  app->add_option("--date", options->date, "Date text of the header, YYYY-MM-DD HH:MM:SS");
  app->add_option("--alarm-form", options->alarm_form,
                  "How status documents carry alarms: object, array, or auto (array when every "
                  "row shows the input pattern that files with alarm arrays read back as)")
      ->check(CLI::IsMember({"auto", "object", "array"}));
  CLI::Option* compression = AddCompressionOption(app, &options->compressor);
  app->footer(kWriteFooter);
  return Command{app, [options, compression] {
                   options->compression_given = compression->count() > 0;
                   return RunWrite(*options);
                 }};
}

}  // namespace tools
}  // namespace bbkconv
