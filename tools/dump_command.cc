// bbkconv dump: the documents of one stream as extended JSON text.
#include <bson/bson.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "day_reader.h"
#include "input_file.h"
#include "output_file.h"
#include "stream_document.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kDumpFooter[] =
    "Example:\n  bbkconv dump day.bbk | less\n  bbkconv dump --ndjson --bwc CAM01 day.bbk";
constexpr int32_t kAnyKind = -1;

struct DumpOptions {
  std::string file;
  std::string output = "-";
  int32_t kind = kAnyKind;
  std::string bwc;
  bool canonical = false;
  bool ndjson = false;
};

struct BsonText {
  void operator()(char* text) const { bson_free(text); }
};

// The stream chosen by kind and camera id; the first stream when neither is
// given.
int32_t ChooseStream(const DayFile& file, const DumpOptions& o) {
  for (int32_t i = 0; i < file.stream_count(); ++i) {
    if (o.kind != kAnyKind && file.stream(i).kind != o.kind) continue;
    if (!o.bwc.empty() && file.camera_id(i) != o.bwc) continue;
    return i;
  }
  return -1;
}

// Writes doc as one line of JSON text; false when it cannot be rendered.
bool PutJson(const bson_t* doc, bool canonical, FILE* out) {
  size_t length = 0;
  std::unique_ptr<char, BsonText> text(canonical ? bson_as_canonical_extended_json(doc, &length)
                                                 : bson_as_relaxed_extended_json(doc, &length));
  if (text == nullptr) return false;
  std::fwrite(text.get(), 1, length, out);
  std::fputc('\n', out);
  return true;
}

// One line per element of the record array, written as it is read.
bool PutRecordLines(const bson_t* stream, const char* array, bool canonical, FILE* out,
                    std::string* error) {
  bson_iter_t iter;
  bson_iter_t items;
  if (!bson_iter_init_find(&iter, stream, array) || !BSON_ITER_HOLDS_ARRAY(&iter) ||
      !bson_iter_recurse(&iter, &items)) {
    *error = std::string("the stream has no \"") + array + "\" array";
    return false;
  }
  size_t index = 0;
  while (bson_iter_next(&items)) {
    uint32_t length = 0;
    const uint8_t* data = nullptr;
    bson_t item;
    if (!BSON_ITER_HOLDS_DOCUMENT(&items)) {
      *error = std::string("element ") + std::to_string(index) + " of \"" + array +
               "\" is not a document";
      return false;
    }
    bson_iter_document(&items, &length, &data);
    if (!bson_init_static(&item, data, length) || !PutJson(&item, canonical, out)) {
      *error = "element " + std::to_string(index) + " holds text that is not UTF-8";
      return false;
    }
    ++index;
  }
  return true;
}

int RunDump(const DumpOptions& o) {
  InputFile input;
  DayFile file;
  std::string error;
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
  OutputFile output;
  if (!output.OpenStream(o.output, &error)) {
    Complain(error);
    return kExitFailure;
  }
  bool written = true;
  if (o.ndjson) {
    written = PutRecordLines(stream.document(), RecordArrayName(file.stream(index).kind),
                             o.canonical, output.stream(), &error);
  } else if (!PutJson(stream.document(), o.canonical, output.stream())) {
    written = false;
    error = "the stream holds text that is not UTF-8";
  }
  if (!written) {
    Complain(input.name() + ": " + error);
    return kExitFailure;
  }
  if (!output.Commit(&error)) {
    Complain(error);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

Command AddDumpCommand(CLI::App* root, const GlobalOptions*) {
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
