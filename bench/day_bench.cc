// The benchmark of a recorder's day: writes and reads generated days through
// the library's exports and, on the same data in the same process, through
// libbson and zlib alone, and prints the figures as Markdown tables.
//
//   day_bench [--runs N] [--days 1,2,4,8] [--keep DIR]
//
// Every figure is the median of N runs (at least 5). Files go to a fresh
// directory under the system's temporary directory, removed at the end
// unless --keep names a directory to use instead.
#include <bbkconv/bbkconv.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_directory.h"
#include "bench/day_generator.h"
#include "bench/dependency_floor.h"
#include "bench/measurement.h"

namespace bbkconv_bench {
namespace {

// Both the default and the lower limit: ParseOptions raises a smaller --runs value to it.
constexpr int kMinimumRuns = 5;
constexpr uint64_t kElementsPerPause = 1001;  // the accessor sleeps after every 1,001st element
constexpr size_t kTwoStreamHeaderArea = 601;  // header area and separator of a two-stream file
constexpr size_t kOneStreamHeaderArea = 481;
// The date of the generator's first day, so the date passed to the writers agrees with the times
// in the first records.
constexpr char kDate[] = "2026-12-22 00:00:00";

struct Options {
  int runs = kMinimumRuns;
  std::vector<int> days = {1, 2, 4, 8};
  std::string keep;
};

// main installs this as the library's debug output handler, so log lines are dropped instead of
// landing among the tables.
void IgnoreLogLine(const char*) {}

// One line of the first table. A size or pause count of 0 prints as an empty cell, and floor stays
// null for rows that get no ratio against a floor: the floors themselves, the merge and refused
// writes.
struct Row {
  std::string name;
  size_t records = 0;
  Figures figures;
  size_t file_bytes = 0;
  size_t document_bytes = 0;
  size_t compressed_bytes = 0;
  uint64_t pauses = 0;         // enumeration pauses the case sleeps through
  const Row* floor = nullptr;  // the floor the case is measured against
  bool refused = false;        // the writer refused a stream this large
};

// A deque, so that a reference to a row stays valid while rows are added.
std::deque<Row> g_rows;

// Milliseconds become seconds first: 86,400 records in 500 ms give 172,800 per second. A time of
// zero yields 0 instead of a division by zero.
double PerSecond(size_t records, double ms) { return ms > 0 ? records / (ms / 1e3) : 0; }
double Mib(size_t bytes) { return bytes / (1024.0 * 1024.0); }

// Returns the stored row, not a copy, so that callers can fill in its sizes, pauses and floor
// after adding it.
Row& AddRow(const std::string& name, size_t records, const Figures& f) {
  Row row;
  row.name = name;
  row.records = records;
  row.figures = f;
  g_rows.push_back(row);
  return g_rows.back();
}

// The print functions pass c_str() of the returned temporary straight to printf. That is valid
// because the temporary lives until the whole call ends; keeping the pointer any longer would not
// be.
std::string Fixed(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.*f", digits, value);
  return text;
}

// The division drops the remainder: 86,400 elements give 86 pauses. Callers divide each list
// separately and then add, since two lists of 1,000 elements give no pause, while their sum of
// 2,000 would give one.
uint64_t Pauses(size_t elements) { return elements / kElementsPerPause; }

// The error_code overload does not throw. A file whose size cannot be read counts as 0 bytes.
size_t FileSize(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<size_t>(size);
}

// A file that does not exist is no error here, so a setup step can call this before anything has
// been written.
void Remove(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

// Ends the process with status 1 and does not return, so callers carry on without an error path of
// their own.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "day_bench: %s\n", what.c_str());
  std::exit(1);
}

// Checks that the floor document is byte for byte the library's stream, so
// that the two do the same work.
void CheckFloorMatches(const std::string& path, const RecorderDays& days, StreamShape shape,
                       StreamLocation* where) {
  // Fills *where, which the callers use again after the check, both for the sizes in their rows
  // and to tell the read floor where the stream lies.
  if (!LocateMainStream(path, where)) Fail("cannot read the header of " + path);
  std::vector<uint8_t> file(FileSize(path));
  std::FILE* in = std::fopen(path.c_str(), "rb");
  // The null test comes first, so fread is not reached with a null stream. A short read counts as
  // a failure too.
  if (in == nullptr || std::fread(file.data(), 1, file.size(), in) != file.size()) {
    Fail("cannot read " + path);
  }
  std::fclose(in);
  std::vector<uint8_t> stream;
  if (!Gunzip(file.data() + where->offset, where->stored, &stream, where->decoded)) {
    Fail("cannot inflate the stream of " + path);
  }
  FloorDocument floor;
  BuildFloorDocument(days, shape, &floor);
  // The sizes are compared first, which keeps memcmp inside both buffers.
  if (floor.size() != stream.size() || std::memcmp(floor.data(), stream.data(), stream.size())) {
    Fail("the floor document differs from the stream of " + path);
  }
  // Equal documents would not show that the compression work is equal, so the floor's document is
  // compressed as well and compared with the stored bytes.
  const std::vector<uint8_t> compressed = GzipAtLibrarySettings(floor.data(), floor.size());
  if (compressed.size() != where->stored ||
      std::memcmp(compressed.data(), file.data() + where->offset, where->stored) != 0) {
    Fail("the floor's gzip member differs from the stream of " + path);
  }
}

struct ReadOutputs {
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
  std::vector<ObdRecord> obd;
  std::vector<PinfoRecord> people;
  size_t total() const { return status.size() + alarms.size() + obd.size() + people.size(); }
  // Empties the vectors and keeps their memory, as a host reading file after
  // file into the same vectors does.
  void Clear() {
    status.clear();
    alarms.clear();
    obd.clear();
    people.clear();
  }
};

// A read export into new vectors, its floor, and the export into vectors
// kept from the run before, taking turns.
std::vector<Figures> MeasureReads(int runs, const std::function<bool(ReadOutputs*)>& read_into,
                                  const std::string& path, const StreamLocation& where,
                                  WalkTotals* totals) {
  // Declared outside the callables, so its capacity survives from one run to the next. The first
  // run still starts with vectors that own no memory.
  ReadOutputs kept;
  // The order of these three cases is fixed: AddReadRows picks the figures by index 0, 1 and 2.
  return Measure(
      runs, {{"read", [] {},
              [&] {
                // Local to the callable, so allocating and freeing the vectors both happen within
                // the measured case.
                ReadOutputs out;
                return read_into(&out);
              }},
             {"read floor", [] {}, [&] { return ReadFloor(path, where, totals); }},
             {"read into kept vectors", [&] { kept.Clear(); }, [&] { return read_into(&kept); }}});
}

// The rows of one read export: into new vectors (reads[0]), its floor
// (reads[1]), and into vectors kept from the run before (reads[2]), where the
// host's records land in memory that is already the process's. The records
// the floor makes nothing of are the difference between the two.
void AddReadRows(const std::string& name, size_t records, const std::vector<Figures>& reads,
                 size_t items, size_t file_bytes, const StreamLocation& where, uint64_t pauses) {
  // The three rows share one file and one stream, so they get the same sizes.
  const auto describe = [&](Row* row) {
    row->file_bytes = file_bytes;
    row->document_bytes = where.decoded;
    row->compressed_bytes = where.stored;
  };
  Row& read = AddRow(name, records, reads[0]);
  // The floor's label is what follows the last comma of the name: "read
  // ConvertJsonFileToBBkStructEx, 2 days" gives "2 days". The name must therefore contain ", ".
  Row& floor =
      AddRow("  floor: zlib + bson_iter, " + name.substr(name.rfind(", ") + 2), items, reads[1]);
  // The suffix makes this name differ from the plain one, so Find, which compares whole names,
  // still returns the row for new vectors.
  Row& kept = AddRow(name + ", into kept vectors", records, reads[2]);
  for (Row* row : {&read, &floor, &kept}) describe(row);
  // The floor's pause count stays 0; only the two export rows carry pauses to subtract.
  read.pauses = kept.pauses = pauses;
  read.floor = kept.floor = &floor;
}

// Measures one day count: a trial write, then the write against its floor, then the check that
// both made the same bytes, and last the reads of the file the writes left behind.
void BenchFullWriterDays(const Options& options, const std::string& dir, int day_count) {
  const RecorderDays days = GenerateDays(day_count);
  const HeaderInfo info = BenchHeader();
  const std::string label = std::to_string(day_count) + (day_count == 1 ? " day" : " days");
  const std::string path = dir + "/full_" + std::to_string(day_count) + ".bbk";
  const std::string floor_path = dir + "/floor_full_" + std::to_string(day_count) + ".bin";
  const std::vector<BwcEventRecord> no_events;

  // The writer refuses a stream document larger than readers accept; that
  // size is a row of its own.
  if (!ConvertBBKStructToBsonFile_BWC(&info, kDate, &days.status, path.c_str(), &days.people,
                                      &no_events, &days.alarms, &days.obd, nullptr, nullptr)) {
    // A false result from the trial write becomes a row without figures, and the function returns
    // before Measure, so this day count has no floor and no read rows.
    Row refused;
    refused.name = "write ConvertBBKStructToBsonFile_BWC, " + label;
    refused.records = days.total();
    refused.refused = true;
    g_rows.push_back(refused);
    return;
  }

  // Each case removes its own output first, so a run creates the file anew instead of replacing
  // the one from the run before.
  const std::vector<Figures> writes =
      Measure(options.runs, {{"write", [&] { Remove(path); },
                              [&] {
                                return ConvertBBKStructToBsonFile_BWC(
                                    &info, kDate, &days.status, path.c_str(), &days.people,
                                    &no_events, &days.alarms, &days.obd, nullptr, nullptr);
                              }},
                             {"write floor", [&] { Remove(floor_path); },
                              [&] {
                                return WriteFloorFile(days, StreamShape::kFullWriter,
                                                      kTwoStreamHeaderArea, floor_path) > 0;
                              }}});
  const Figures& write = writes[0];
  const Figures& write_floor = writes[1];
  StreamLocation where;
  // Has to follow the measurement, because it reads the file of the last write, and has to precede
  // the rows below, because they take their sizes from where.
  CheckFloorMatches(path, days, StreamShape::kFullWriter, &where);
  Row& w = AddRow("write ConvertBBKStructToBsonFile_BWC, " + label, days.total(), write);
  w.file_bytes = FileSize(path);
  w.document_bytes = where.decoded;
  w.compressed_bytes = where.stored;

  // The floor row counts status records only, while the export's row counts days.total(). Compare
  // the two by their times, as PrintRatios does, and not by records per second.
  Row& wf = AddRow("  floor: libbson + zlib, " + label, days.status.size(), write_floor);
  wf.file_bytes = FileSize(floor_path);
  // The export's sizes hold for the floor too, since CheckFloorMatches found document and
  // compressed bytes identical.
  wf.document_bytes = where.decoded;
  wf.compressed_bytes = where.stored;
  w.floor = &wf;

  // Set by read_into on each call, so after MeasureReads it holds the total of the last read,
  // people included.
  size_t read_records = 0;
  WalkTotals totals;
  const auto read_into = [&](ReadOutputs* out) {
    HeaderInfo header;
    int32_t progress = 0;
    const bool ok =
        ConvertJsonFileToBBkStructEx(path.c_str(), &out->status, &progress, &out->people, nullptr,
                                     nullptr, &header, &out->alarms, &out->obd, nullptr, nullptr);
    read_records = out->total();
    // A read that returns true but delivers another number of status, alarm or OBD records counts
    // as failed, so lost records cannot pass as speed.
    return ok && out->status.size() == days.status.size() &&
           out->alarms.size() == days.alarms.size() && out->obd.size() == days.obd.size();
  };
  const std::vector<Figures> reads = MeasureReads(options.runs, read_into, path, where, &totals);
  // The same guard for the floor: its walk has to have met one item per status record.
  if (totals.items != days.status.size()) Fail("the read floor found the wrong item count");
  const std::string name = "read ConvertJsonFileToBBkStructEx, " + label;
  // One day has 86,400 status records, which makes 86 pauses before the OBD records and alarms add
  // theirs.
  const uint64_t pauses =
      Pauses(days.status.size()) + Pauses(days.obd.size()) + Pauses(days.alarms.size());
  AddReadRows(name, read_records, reads, days.status.size(), w.file_bytes, where, pauses);
}

// The same sequence as BenchFullWriterDays for the writer that takes status records only, with one
// day and no trial write.
void BenchStatusWriter(const Options& options, const std::string& dir) {
  RecorderDays days = GenerateDays(1);
  // The other families are emptied so that the record total and the floor document cover just what
  // this writer is given.
  days.alarms.clear();
  days.obd.clear();
  days.people.clear();
  const HeaderInfo info = BenchHeader();
  const std::string path = dir + "/status_1.bbk";
  const std::string floor_path = dir + "/floor_status_1.bin";

  const std::vector<Figures> writes =
      Measure(options.runs, {{"status write", [&] { Remove(path); },
                              [&] {
                                return ConvertBBKStructToBsonFile(nullptr, kDate, &days.status,
                                                                  path.c_str(), &info);
                              }},
                             {"status write floor", [&] { Remove(floor_path); },
                              [&] {
                                return WriteFloorFile(days, StreamShape::kStatusWriter,
                                                      kOneStreamHeaderArea, floor_path) > 0;
                              }}});
  const Figures& write = writes[0];
  const Figures& write_floor = writes[1];
  StreamLocation where;
  CheckFloorMatches(path, days, StreamShape::kStatusWriter, &where);
  Row& w = AddRow("write ConvertBBKStructToBsonFile, 1 day", days.total(), write);
  w.file_bytes = FileSize(path);
  w.document_bytes = where.decoded;
  w.compressed_bytes = where.stored;

  Row& wf = AddRow("  floor: libbson + zlib, 1 day", days.status.size(), write_floor);
  wf.file_bytes = FileSize(floor_path);
  wf.document_bytes = where.decoded;
  wf.compressed_bytes = where.stored;
  w.floor = &wf;

  size_t read_records = 0;
  WalkTotals totals;
  const auto read_into = [&](ReadOutputs* out) {
    HeaderInfo header;
    const bool ok = ConvertJsonFileToBBkStruct(path, &out->status, nullptr, nullptr, &header,
                                               &out->alarms, nullptr, nullptr, nullptr);
    read_records = out->status.size();
    return ok && out->status.size() == days.status.size();
  };
  const std::vector<Figures> reads = MeasureReads(options.runs, read_into, path, where, &totals);
  if (totals.items != days.status.size()) Fail("the read floor found the wrong item count");
  // Only status records are enumerated in this file, so they alone count towards the pauses.
  AddReadRows("read ConvertJsonFileToBBkStruct, 1 day", read_records, reads, days.status.size(),
              w.file_bytes, where, Pauses(days.status.size()));
}

// Four files that together hold one day, each overlapping the next by a
// minute, merged into one day.
void BenchMerge(const Options& options, const std::string& dir) {
  const RecorderDays day = GenerateDays(1);
  const HeaderInfo info = BenchHeader();
  const std::vector<BwcEventRecord> no_events;
  std::vector<std::string> paths;
  size_t status_in = 0;
  uint64_t pauses = 0;
  for (int part = 0; part < 4; ++part) {
    // The parts start at seconds 0, 21,600, 43,200 and 64,800. The first three run 60 seconds into
    // the next one; std::min stops the last at 86,400, the end of the day.
    const int first = part * kSecondsPerDay / 4;
    const int end = std::min(kSecondsPerDay, first + kSecondsPerDay / 4 + 60);
    const RecorderDays slice = SliceOfFirstDay(day, first, end);
    paths.push_back(dir + "/merge_part" + std::to_string(part) + ".bbk");
    // A directory named by --keep may still hold the part from an earlier invocation.
    Remove(paths.back());
    if (!ConvertBBKStructToBsonFile_BWC(&info, kDate, &slice.status, paths.back().c_str(),
                                        &slice.people, &no_events, &slice.alarms, &slice.obd,
                                        nullptr, nullptr)) {
      Fail("cannot write " + paths.back());
    }
    // Counts what goes into the merge, overlaps included: 86,400 + 3 * 60 = 86,580 status records.
    // The row's records per second rest on this number.
    status_in += slice.status.size();
    // Taken file by file, since each is read separately: 21,660 status records give 21 pauses, so
    // four files give 84 where one whole day gives 86.
    pauses += Pauses(slice.status.size()) + Pauses(slice.obd.size()) + Pauses(slice.alarms.size());
  }
  const std::string terid = info.terminalId;
  const std::vector<Figures> merges =
      Measure(options.runs, {{"merge", [] {},
                              [&] {
                                std::vector<StatusRecord> records;
                                std::vector<PinfoRecord> people;
                                std::vector<TimeRange> ranges;
                                std::vector<AlarmRecord> alarms;
                                std::vector<ObdRecord> obd;
                                const int32_t result = MergeJsonFileExBBkStruct(
                                    &paths, &terid, &records, &people, &ranges, 0, &alarms, &obd);
                                // Success means result 0 and exactly one day of status records, so
                                // the 180 that occur in two files must come out once.
                                return result == 0 && records.size() == day.status.size();
                              }}});
  const Figures& merge = merges[0];
  // The merge has no floor, so it appears in the first table and gets no line among the ratios.
  Row& m = AddRow("merge MergeJsonFileExBBkStruct, 4 files of 1 day", status_in, merge);
  m.pauses = pauses;
}

// Prints the rows in the order they were added. The header, the refused line and the normal line
// must keep the same nine columns, or the Markdown table breaks.
void PrintRows(double pause_ms) {
  std::printf(
      "| case | records | wall ms | CPU ms | records/s | file MiB | document MiB | "
      "peak MiB | pauses |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const Row& row : g_rows) {
    if (row.refused) {
      std::printf(
          "| %s | %zu | refused: larger than the largest stream readers accept | | | | | "
          "| |\n",
          row.name.c_str(), row.records);
      continue;
    }
    std::printf("| %s | %zu | %.1f | %.1f | %.0f | %s | %s | %s | %s |\n", row.name.c_str(),
                row.records, row.figures.wall_ms, row.figures.cpu_ms,
                PerSecond(row.records, row.figures.wall_ms),
                row.file_bytes ? Fixed(Mib(row.file_bytes), 2).c_str() : "",
                row.document_bytes ? Fixed(Mib(row.document_bytes), 2).c_str() : "",
                row.figures.peak_mib >= 0 ? Fixed(row.figures.peak_mib, 1).c_str() : "n/a",
                row.pauses ? std::to_string(row.pauses).c_str() : "");
  }
  std::printf("\nOne enumeration pause measured %.3f ms on this machine.\n\n", pause_ms);
}

// Compares whole names and returns null if there is no such row, for example for "1 day" when
// --days leaves out 1.
const Row* Find(const std::string& name) {
  for (const Row& row : g_rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Prints three groups: exports against their floors, peak memory of the writes, and growth with
// the day count. The targets are text for the reader; nothing here compares a figure with them.
void PrintRatios(double pause_ms) {
  std::printf("| ratio | wall | CPU | wall, pauses subtracted | target |\n");
  std::printf("|---|---:|---:|---:|---|\n");
  for (const Row& lib : g_rows) {
    if (lib.floor == nullptr) continue;
    const Row& floor = *lib.floor;
    // rfind with position 0 tests for a prefix.
    const bool is_read = lib.name.rfind("read", 0) == 0;
    const double wall = lib.figures.wall_ms / floor.figures.wall_ms;
    const double cpu = lib.figures.cpu_ms / floor.figures.cpu_ms;
    // With 86 pauses of 1 ms, a read of 286 ms against a floor of 100 ms has a plain ratio of 2.86
    // and one of 2.00 here. The column is filled for reads only.
    const double unpaused = (lib.figures.wall_ms - lib.pauses * pause_ms) / floor.figures.wall_ms;
    std::printf("| %s / floor | %.2f | %.2f | %s | %s |\n", lib.name.c_str(), wall, cpu,
                is_read ? Fixed(unpaused, 2).c_str() : "", is_read ? "CPU <= 1.5" : "<= 1.2");
  }
  for (const Row& row : g_rows) {
    // Floor rows start with two spaces and the merge row with "merge", so the prefix selects the
    // writer rows. Refused ones have no sizes, and their basis would be zero.
    if (row.name.rfind("write", 0) != 0 || row.refused || row.figures.peak_mib < 0) continue;
    // The stream in both its forms: a 40 MiB document and 10 MiB compressed make 50, so a peak of
    // 100 MiB prints as 2.00.
    const double basis = Mib(row.document_bytes + row.compressed_bytes);
    std::printf("| %s: peak / (document + compressed) | %.2f | | | <= 3 |\n", row.name.c_str(),
                row.figures.peak_mib / basis);
  }
  // Growth: the time per record of n days against that of one day.
  for (const char* prefix :
       {"write ConvertBBKStructToBsonFile_BWC, ", "read ConvertJsonFileToBBkStructEx, "}) {
    // These names must match the labels built in BenchFullWriterDays letter for letter. After a
    // change on one side only, the lines would vanish without an error.
    const Row* one = Find(std::string(prefix) + "1 day");
    if (one == nullptr) continue;
    for (int n : {2, 4}) {
      const Row* many = Find(std::string(prefix) + std::to_string(n) + " days");
      if (many == nullptr) continue;
      // 100 ms for 100,000 records against 220 ms for 200,000 gives 0.0011 / 0.0010, printed as
      // 1.10. CPU time is used, so sleeping in pauses does not distort the growth.
      const double per_one = one->figures.cpu_ms / one->records;
      const double per_many = many->figures.cpu_ms / many->records;
      std::printf("| %s%d days: CPU per record / 1 day's | | %.2f | | linear: about 1 |\n", prefix,
                  n, per_many / per_one);
    }
  }
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last without its value fails the i + 1 test and ends in the usage message.
    // The ++i in each branch consumes the value.
    if (arg == "--runs" && i + 1 < argc) {
      // atoi gives 0 for text that is not a number, which then becomes the minimum.
      options.runs = std::max(kMinimumRuns, std::atoi(argv[++i]));
    } else if (arg == "--days" && i + 1 < argc) {
      options.days = ParseDayCounts(argv[++i]);
    } else if (arg == "--keep" && i + 1 < argc) {
      options.keep = argv[++i];
    } else {
      Fail("usage: day_bench [--runs N] [--days 1,2,4,8] [--keep DIR]");
    }
  }
  return options;
}

}  // namespace
}  // namespace bbkconv_bench

int main(int argc, char** argv) {
  using namespace bbkconv_bench;
  const Options options = ParseOptions(argc, argv);
  // Set before the first conversion, so that no measured call writes log lines to the default
  // output.
  SetDebugOutputHandler(&IgnoreLogLine);
  const std::string dir = BenchDirectory(options.keep, "day_bench");
  if (dir.empty()) Fail("cannot create a scratch directory");
  // Measured once, before the cases, and used for both the printed pause time and the subtraction
  // in PrintRatios.
  const double pause_ms = MeanPauseMs(200);
  for (int day_count : options.days) BenchFullWriterDays(options, dir, day_count);
  BenchStatusWriter(options, dir);
  BenchMerge(options, dir);
  std::printf("Medians of %d runs; records are those of every family in the call.\n\n",
              options.runs);
  // Printing waits until the last case has run, because the growth lines look up rows of several
  // day counts.
  PrintRows(pause_ms);
  PrintRatios(pause_ms);
  // With --keep the generated files stay where they are.
  if (options.keep.empty()) std::filesystem::remove_all(dir);
  return 0;
}
