/*
 * Shared helpers that prepare an input for the fuzz targets and read a loaded document as widely
 * as possible. Exercise calls the getters on one accessor, then reaches embedded documents
 * directly through GetObject and through the ForEach callbacks, which call Exercise again. Depth
 * limits how far down this goes, and one budget, passed by pointer, limits the accessors visited
 * across all branches.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bbkconv/cbson.h"
#include "bbkconv/debug_output.h"
#include "platform/le_coding.h"

namespace bbkconv_fuzz {
namespace {

constexpr size_t kSizeWordLength = 4;

// Names of the stream documents and lookups that stress the dotted path.
const char* const kNames[] = {
    nullptr,       "",
    ".",           "..",
    "bson",        "bson.0",
    "bson.0.time", "bson.0.gps.1",
    "gps",         "gps.0",
    "gps.1",       "time",
    "alarms",      "alarms.0.type",
    "bwcevent",    "obd",
    "hkcan",       "can",
    "pinfo",       "pinfo.0.ca",
    "io",          "io.0",
    "io.8",        "io.9",
    "alarm",       "alarm.btpress",
    "alarm.un9",   "terid",
    "speed",       "cspeed",
    "voltage",     "sensor.x",
    "a.b.c.d.e.f", "0",
    "bson.",       ".bson",
    "bson..0",     "4294967296",
    "-1",
};

void Discard(const char*) {}

// A file in a directory of its own, removed with it when the process ends.
class ScratchFile {
 public:
  ScratchFile() {
    std::string dir = (std::filesystem::temp_directory_path() / "bbkconv-fuzz-XXXXXX").string();
    // mkdtemp fills in the X's in place. If it fails, both strings stay empty, which tells
    // WriteInputFile that there is no path and the destructor that there is nothing to remove.
    if (mkdtemp(dir.data()) == nullptr) return;
    dir_ = dir;
    path_ = dir + "/input.bbk";
  }
  ~ScratchFile() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  // A copy would remove the same directory when destroyed, while the other object still uses it.
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

// Accessors visited per input at most, so that a document of many small
// elements stays quick to walk.
constexpr int kVisitBudget = 48;

volatile uint64_t g_sink = 0;

// Passed to the callbacks as an integer holding its address, so it must outlive the enumeration
// that uses it.
struct Walk {
  int depth;
  int* budget;
};

void Exercise(CBson* accessor, int depth, int* budget);

void ExerciseItem(CBson* item, uintptr_t user) {
  const auto* walk = reinterpret_cast<const Walk*>(user);
  Exercise(item, walk->depth, walk->budget);
}

void ExerciseItemEx(CBson* item, uintptr_t second, uintptr_t) { ExerciseItem(item, second); }

}  // namespace

void DiscardLogs() { SetDebugOutputHandler(&Discard); }

std::string WriteInputFile(const uint8_t* data, size_t size) {
  // Made on the first call and kept until the process ends, so later calls overwrite the same
  // file.
  static const ScratchFile scratch;
  const std::string& path = scratch.path();
  if (path.empty()) return path;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::string();
  const bool written = std::fwrite(data, 1, size, file) == size;
  // fclose comes first so that the file is closed even after a short write. It also flushes, so
  // its failure counts as a failed write.
  return std::fclose(file) == 0 && written ? path : std::string();
}

std::vector<uint8_t> StreamHoldingDeclaredSize(const uint8_t* data, size_t size) {
  if (size < kSizeWordLength) return {};
  std::vector<uint8_t> stream(data, data + size);
  const int32_t declared = bbkconv::DecodeFixedInt32(stream.data());
  // The sign is tested before the cast, which would turn a negative size into a huge one. Ten
  // bytes declaring 200 are made to declare 10; ten declaring 7 stay as they are, with three bytes
  // left over.
  if (declared < 0 || static_cast<size_t>(declared) > size) {
    bbkconv::EncodeFixed32(stream.data(), static_cast<uint32_t>(size));
  }
  return stream;
}

namespace {

void Exercise(CBson* accessor, int depth, int* budget) {
  if (*budget <= 0) return;
  --*budget;
  // Unsigned, so that adding any values the getters return wraps rather
  // than overflows.
  uint64_t sink = 0;
  for (const char* name : kNames) {
    sink += accessor->GetString(name).size();
    sink += static_cast<uint64_t>(accessor->GetInt(name));
    sink += static_cast<uint64_t>(accessor->GetLong(name));
    sink += static_cast<uint64_t>(accessor->GetCount(name));
    sink += accessor->GetFloat(name) == 0.0f;
    sink += accessor->GetDouble(name) == 0.0;
    sink += accessor->HasField(name) + accessor->HasDottedField(name);
    if (accessor->GetArray(name) != nullptr) sink += 1;
    std::unique_ptr<CBson> object(accessor->GetObject(name));
    // The object is freed at the end of each pass, whether or not it is walked.
    if (object != nullptr && depth > 0) Exercise(object.get(), depth - 1, budget);
  }
  sink += accessor->GetArraySize() + accessor->GetVersion();
  sink += accessor->Reserved1(0, 0) == accessor;
  sink += accessor->Reserved2(0, 0) == accessor;
  sink += accessor->Reserved3(0, 0) == accessor;
  sink += accessor->Reserved4(0, 0) == accessor;
  sink += accessor->Reserved5(0, 0, 0) == accessor;
  sink += accessor->Reserved6(0, 0) == accessor;
  sink += accessor->Reserved7(0, 0, 0) == accessor;
  // Only a thrown const char* is absorbed here; an exception of another type still leaves the
  // function.
  try {
    sink += static_cast<uint64_t>(accessor->GetArrayItem(0));
  } catch (const char*) {
  }
  const uint8_t* raw = nullptr;
  int32_t raw_size = 0;
  accessor->GetRawData(&raw, &raw_size);
  std::string text;
  accessor->ToString(&text);
  sink += text.size();
  std::unique_ptr<CBson> copy(CreateBson());
  copy->Assign(accessor);
  sink += static_cast<uint64_t>(copy->GetCount(nullptr));
  // Kept, so that no getter call is optimised away.
  g_sink = g_sink + sink;
  // At depth 0 the getters have run, but nothing is enumerated. Starting from depth 2, the
  // document and two levels below it are read, as far as the budget lasts.
  if (depth <= 0) return;
  Walk walk{depth - 1, budget};
  const uint8_t stop = 0;
  accessor->ForEach(nullptr, &ExerciseItem, reinterpret_cast<uintptr_t>(&walk), &stop);
  accessor->ForEachEx(nullptr, &ExerciseItemEx, 0, reinterpret_cast<uintptr_t>(&walk));
}

}  // namespace

void ExerciseAccessor(CBson* accessor, int depth) {
  int budget = kVisitBudget;
  Exercise(accessor, depth, &budget);
}

}  // namespace bbkconv_fuzz
