// bbkconv validate: checks the container and every document of each file,
// trusting no size it declares, and prints each problem with its offset.
#include <bson/bson.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bson_nesting.h"
#include "commands.h"
#include "day_reader.h"
#include "gzip_member.h"
#include "input_file.h"
#include "output_file.h"
#include "stream_document.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kValidateFooter[] =
    "Prints \"FILE: offset N: problem\" for each problem (offsets in the file, or\n"
    "\"stream K offset N\" inside a decoded stream) and \"FILE: valid\" otherwise.\n"
    "A document nested deeper than 100 levels (embedded documents and arrays) is a\n"
    "problem, at the offset of the first container past the limit.\n"
    "Exit code 0 when every file is valid, 1 when not.\n"
    "Example:\n  bbkconv validate day.bbk";
static_assert(kMaxNestingDepth == 100, "the help text names the nesting limit");

struct Problem {
  std::string where;  // "offset N" or "stream K offset N"
  std::string what;
};

std::string FileOffset(int64_t offset) { return "offset " + std::to_string(offset); }
std::string StreamOffset(int32_t index, int64_t offset) {
  return "stream " + std::to_string(index) + " offset " + std::to_string(offset);
}

bool IsGzipMember(int32_t storage_type) {
  return storage_type == BBK_STORAGE_GZIP || storage_type == BBK_STORAGE_GZIP_BSON;
}

// True when count bytes from start lie inside a buffer of length bytes.
bool FitsBuffer(int64_t start, int64_t count, size_t length) {
  return start >= 0 && count >= 0 && start <= static_cast<int64_t>(length) &&
         count <= static_cast<int64_t>(length) - start;
}

// The library stops at the declared decoded size; a second decode of the
// stored member with one byte of room more shows a member that holds more,
// and lets the trailer's checksum be reached.
void CheckStoredMember(const bbk_stream_info_t& stream, const std::vector<uint8_t>& bytes,
                       int32_t i, int32_t decoded, std::vector<Problem>* problems) {
  const int64_t declared = stream.decoded_size;
  const std::string name = "stream " + std::to_string(i);
  if (decoded != declared) {
    problems->push_back({FileOffset(stream.file_offset),
                         name + " decodes to " + std::to_string(decoded) +
                             " bytes, the directory says " + std::to_string(declared)});
    return;
  }
  if (!FitsBuffer(stream.file_offset, stream.stored_size, bytes.size())) return;
  const MemberCheck check =
      CheckGzipMember(bytes.data() + stream.file_offset, static_cast<size_t>(stream.stored_size),
                      static_cast<size_t>(declared));
  if (check == MemberCheck::kDamaged) {
    problems->push_back({FileOffset(stream.file_offset), name + ": the gzip member is damaged"});
  } else if (check == MemberCheck::kHoldsMore) {
    problems->push_back(
        {FileOffset(stream.file_offset),
         name + " holds more than the " + std::to_string(declared) + " bytes the directory says"});
  }
}

void CheckRecords(const StreamDocument& stream, int32_t i, int32_t kind,
                  std::vector<Problem>* problems) {
  const char* array = RecordArrayName(kind);
  bson_iter_t iter;
  bson_iter_t items;
  if (!bson_iter_init_find(&iter, stream.document(), array)) return;
  const uint8_t* base = bson_get_data(stream.document());
  if (!BSON_ITER_HOLDS_ARRAY(&iter) || !bson_iter_recurse(&iter, &items)) {
    problems->push_back({StreamOffset(i, iter.raw + iter.off - base),
                         std::string("\"") + array + "\" is not an array"});
    return;
  }
  size_t index = 0;
  while (bson_iter_next(&items)) {
    if (!BSON_ITER_HOLDS_DOCUMENT(&items)) {
      problems->push_back(
          {StreamOffset(i, items.raw + items.off - base),
           "element " + std::to_string(index) + " of \"" + array + "\" is not a document"});
    }
    ++index;
  }
}

void CheckStream(const DayFile& file, const std::vector<uint8_t>& bytes, int32_t i,
                 std::vector<Problem>* problems) {
  const bbk_stream_info_t& info = file.stream(i);
  if (info.stored_size == 0) {
    problems->push_back(
        {FileOffset(info.file_offset), "stream " + std::to_string(i) + " is empty"});
    return;
  }
  StreamDocument stream;
  std::string error;
  int64_t offset = 0;
  if (!stream.Load(file, i, &error, &offset)) {
    problems->push_back({StreamOffset(i, offset), error});
    return;
  }
  if (IsGzipMember(info.storage_type)) {
    CheckStoredMember(info, bytes, i, stream.decoded_length(), problems);
  }
  CheckRecords(stream, i, info.kind, problems);
}

std::vector<Problem> Validate(const InputFile& input) {
  std::vector<Problem> problems;
  DayFile file;
  std::string error;
  std::vector<uint8_t> bytes;
  if (!LoadDirectory(input.path(), input.name(), &file, &error, &bytes)) {
    problems.push_back({FileOffset(0), error.substr(input.name().size() + 2)});
    return problems;
  }
  int64_t end = 0;
  for (int32_t i = 0; i < file.stream_count(); ++i) {
    CheckStream(file, bytes, i, &problems);
    const bbk_stream_info_t& info = file.stream(i);
    end = std::max<int64_t>(end, info.file_offset + info.stored_size);
  }
  const int64_t size = static_cast<int64_t>(bytes.size());
  if (size > end) {
    problems.push_back(
        {FileOffset(end), std::to_string(size - end) + " bytes after the last stream"});
  }
  return problems;
}

int RunValidate(const std::vector<std::string>& files) {
  int code = kExitSuccess;
  for (const std::string& name : files) {
    InputFile input;
    std::string error;
    if (!input.Open(name, &error)) {
      Complain(error);
      code = kExitFailure;
      continue;
    }
    const std::vector<Problem> problems = Validate(input);
    for (const Problem& p : problems) {
      std::printf("%s: %s: %s\n", input.name().c_str(), p.where.c_str(), p.what.c_str());
    }
    if (problems.empty()) std::printf("%s: valid\n", input.name().c_str());
    if (!problems.empty()) code = kExitFailure;
  }
  std::string failure;
  if (!FlushStandardOutput(&failure)) {
    Complain(failure);
    code = kExitFailure;
  }
  return code;
}

}  // namespace

Command AddValidateCommand(CLI::App* root, const GlobalOptions*) {
  auto files = std::make_shared<std::vector<std::string>>();
  CLI::App* app = root->add_subcommand(
      "validate", "Check the container and every document; print each problem with its offset");
  app->add_option("FILE", *files, "Black-box files ('-' for standard input)")->required();
  app->footer(kValidateFooter);
  return Command{app, [files] { return RunValidate(*files); }};
}

}  // namespace tools
}  // namespace bbkconv
