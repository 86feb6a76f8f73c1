// bbkconv dump: the documents of one stream as extended JSON text.
#include <bson/bson.h>
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "commands.h"
#include "day_reader.h"
#include "extended_json.h"
#include "input_file.h"
#include "output_file.h"
#include "stream_document.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kDumpFooter[] =
    "Example:\n  bbkconv dump day.bbk | less\n  bbkconv dump --ndjson --bwc CAM01 day.bbk";
// Lies outside the 0 to 3 that --kind accepts, so that kind 0 can be asked for and still differs
// from no --kind at all.
constexpr int32_t kAnyKind = -1;

struct DumpOptions {
  std::string file;
  std::string output = "-";
  int32_t kind = kAnyKind;
  std::string bwc;
  bool canonical = false;
  bool ndjson = false;
};

// The stream chosen by kind and camera id; the first stream when neither is
// given.
int32_t ChooseStream(const DayFile& file, const DumpOptions& o) {
  for (int32_t i = 0; i < file.stream_count(); ++i) {
    // Both filters have to match. With --kind 3 --bwc CAM01, a stream of kind 3 with another id is
    // passed over, and so is one of CAM01 with another kind.
    if (o.kind != kAnyKind && file.stream(i).kind != o.kind) continue;
    if (!o.bwc.empty() && file.camera_id(i) != o.bwc) continue;
    return i;
  }
  return -1;
}

int RunDump(const DumpOptions& o) {
  InputFile input;
  DayFile file;
  std::string error;
  // The order matters: LoadDirectory reads input.path(), which is used only after Open succeeded.
  // Either failure leaves its text in the same error.
  if (!input.Open(o.file, &error) || !LoadDirectory(input.path(), input.name(), &file, &error)) {
    Complain(error);
    return kExitFailure;
  }
  const int32_t index = ChooseStream(file, o);
  if (index < 0) {
    Complain(input.name() + ": no stream of that kind and camera id");
    return kExitFailure;
  }
  StreamDocument stream;
  int64_t offset = 0;
  if (!stream.Load(file, index, &error, &offset)) {
    Complain(input.name() + ": stream " + std::to_string(index) + ", offset " +
             std::to_string(offset) + ": " + error);
    return kExitFailure;
  }
  // Opened only after the stream was chosen and loaded, so that a damaged file or an unknown
  // camera id ends the command before the output is touched.
  OutputFile output;
  if (!output.OpenStream(o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  // The name of the record array depends on the stream's kind, and both writers below need it to
  // find the records in the document.
  const char* array = RecordArrayName(file.stream(index).kind);
  const JsonMode mode = o.canonical ? JsonMode::kCanonical : JsonMode::kRelaxed;
  const bool written =
      o.ndjson ? PutRecordLines(stream.document(), array, mode, output.stream(), &error)
               : PutDocumentStreamed(stream.document(), array, mode, output.stream(), &error);
  if (!written) {
    Complain(input.name() + ": " + error);
    return kExitFailure;
  }
  // Reached only when the writer succeeded; a failed dump returns above without a commit.
  if (!output.Commit(&error)) {
    Complain(error);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

Command AddDumpCommand(CLI::App* root, const GlobalOptions*) {
  // The parser keeps references to these fields and fills them after this function has returned.
  // The callback holds the shared pointer, so the fields live as long as the returned Command and
  // RunDump sees the parsed values.
  auto options = std::make_shared<DumpOptions>();
  CLI::App* app =
      root->add_subcommand("dump", "Print the documents of one stream as relaxed extended JSON");
  app->add_option("FILE", options->file, "Black-box file ('-' for standard input)")->required();
  app->add_option("-o,--output", options->output, "Output file ('-': standard output)");
  app->add_option("--kind", options->kind, "Stream kind: 1 BBK, 2 SV, 3 BWC (0: no directory)")
      ->check(CLI::Range(0, 3));
  app->add_option("--bwc", options->bwc, "Camera id of the stream");
  app->add_flag("--canonical", options->canonical, "Canonical extended JSON (all types shown)");
  app->add_flag("--ndjson", options->ndjson,
                "One record document per line, written as the stream is read");
  app->footer(kDumpFooter);
  return Command{app, [options] { return RunDump(*options); }};
}

}  // namespace tools
}  // namespace bbkconv
