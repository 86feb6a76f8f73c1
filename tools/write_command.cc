// bbkconv write: a status CSV (the one export --format csv writes) or the
// CSV set of export --all stored again as a black-box file through the
// writer handle.
#include <sys/stat.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "bbkconv/status_record.h"
#include "commands.h"
#include "compression_option.h"
#include "csv_columns.h"
#include "csv_day.h"
#include "csv_reader.h"
#include "fixed_text.h"
#include "input_file.h"
#include "output_file.h"
#include "status_conversion.h"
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
    "position_valid column the same rule as for gpsValid holds. Both are\n"
    "compressed as --compression says (fast unless told; zlib gives the bytes of\n"
    "the library's legacy writers), the rows handed to the writer as they are read.\n"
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

struct WriterCloser {
  void operator()(bbk_writer_t* writer) const { bbk_writer_close(writer); }
};
using WriterPtr = std::unique_ptr<bbk_writer_t, WriterCloser>;

// The alarm form of the documents written, and whether it is only tried:
// under auto the array form holds while every row shows its pattern.
struct AlarmFormChoice {
  bool arrays = false;
  bool tried = false;
};

AlarmFormChoice FirstChoice(const std::string& form) {
  if (form == "auto") return {true, true};
  return {form == "array", false};
}

// What one pass over the CSV handed the writer.
struct CsvPass {
  bool ruled_out = false;  // a row does not show the array form tried
  bool has_first = false;
  StatusRecord first{};  // the first row: the header's input names and date
};

WriterPtr OpenStatusWriter(const std::string& path, const WriteOptions& o, bool arrays,
                           std::string* error) {
  bbk_write_options_t options = BBK_WRITE_OPTIONS_INIT;
  options.compressor = o.compressor;
  bbk_writer_t* raw = nullptr;
  bbk_error_t e;
  if (bbk_writer_open(path.c_str(), &options, &raw, &e) != BBK_OK) {
    *error = e.message;
    return nullptr;
  }
  WriterPtr writer(raw);
  const int32_t layout = arrays ? BBK_LAYOUT_STATUS_ALARM_ARRAYS : BBK_LAYOUT_STATUS_ALARM_OBJECT;
  if (bbk_writer_set_layout(writer.get(), layout, &e) != BBK_OK) {
    *error = e.message;
    return nullptr;
  }
  return writer;
}

// Hands every row of the CSV to writer as it is read, each written in the
// form chosen; a form only tried stops at the first row that rules it out.
bool StreamRows(const InputFile& input, AlarmFormChoice form, bbk_writer_t* writer, CsvPass* pass,
                CsvProblems* problems, std::string* error) {
  std::unique_ptr<FILE, FileCloser> in(std::fopen(input.path().c_str(), "rb"));
  if (!in) {
    problems->Add("cannot open " + input.name() + ": " + std::strerror(errno));
    return false;
  }
  bool added = true;
  const bool read = ReadCsvRows(
      in.get(), input.name(), CsvColumns(), sizeof(StatusRecord),
      [&](const void* bytes) {
        StatusRecord r;
        std::memcpy(&r, bytes, sizeof(r));
        if (form.tried && !ShowsAlarmArrayForm(r)) {
          pass->ruled_out = true;
          return false;
        }
        if (!form.arrays) MarkNamedInputsValid(&r);
        if (!pass->has_first) {
          pass->first = r;
          pass->has_first = true;
        }
        // After a refused record the rows are still read for their problems.
        if (!added) return true;
        const bbk_status_t record = StatusOf(r);
        bbk_error_t e;
        added = bbk_writer_add_status(writer, &record, &e) == BBK_OK;
        if (!added) *error = e.message;
        return true;
      },
      problems);
  return read && added;
}

// The header: --terid, the first row's input names, --date or the first
// row's time.
bool SetStatusHeader(const WriteOptions& o, const CsvPass& pass, bbk_writer_t* writer,
                     std::string* error) {
  bbk_write_header_t header{};
  header.terminal_id = o.terid.c_str();
  for (int i = 0; i < kInputCount && pass.has_first; ++i) {
    header.input_names[i] = pass.first.inputNames[i];
  }
  std::string date = o.date;
  if (date.empty() && pass.has_first) date = FormatTimeText(pass.first.time);
  header.date = date.empty() ? nullptr : date.c_str();
  bbk_error_t e;
  if (bbk_writer_set_header(writer, &header, &e) == BBK_OK) return true;
  *error = e.message;
  return false;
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

// A status CSV streamed into the writer a row at a time. Under auto the
// CSV is read a second time, in the object form, when a row rules the array
// form out.
int RunWrite(const WriteOptions& o) {
  // The writer takes a recorder id of at most 23 bytes.
  constexpr size_t kTeridSlot = 24;
  if (!FitsSlot(o.terid, kTeridSlot)) {
    Complain("--terid: at most " + std::to_string(kTeridSlot - 1) + " bytes");
    return kExitUsage;
  }
  if (o.csv != "-" && IsDirectory(o.csv)) return RunWriteSet(o);
  InputFile input;
  OutputFile output;
  std::string error;
  if (!input.Open(o.csv, &error) || !output.OpenForLibrary(o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  AlarmFormChoice form = FirstChoice(o.alarm_form);
  for (;;) {
    WriterPtr writer = OpenStatusWriter(output.library_path(), o, form.arrays, &error);
    if (!writer) {
      Complain(o.output + ": " + error);
      return kExitFailure;
    }
    CsvPass pass;
    CsvProblems problems;
    const bool streamed = StreamRows(input, form, writer.get(), &pass, &problems, &error);
    // The pass in the object form reads every row, and so finds every problem.
    if (pass.ruled_out) {
      form = AlarmFormChoice{false, false};
      continue;
    }
    if (problems.count() > 0) {
      ReportProblems(problems);
      return kExitFailure;
    }
    bbk_error_t e;
    if (!streamed || !SetStatusHeader(o, pass, writer.get(), &error) ||
        (bbk_writer_finish(writer.get(), &e) != BBK_OK && (error = e.message, true))) {
      Complain(o.output + ": " + error);
      return kExitFailure;
    }
    break;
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
  AddCompressionOption(app, &options->compressor);
  app->footer(kWriteFooter);
  return Command{app, [options] { return RunWrite(*options); }};
}

}  // namespace tools
}  // namespace bbkconv
