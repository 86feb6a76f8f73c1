// The benchmark of reading through the C interface: files of four shapes of
// a recorder's day, at 1, 2 and 4 days, read by bbk_file_open and a cursor of
// every family the file holds, and again by one cursor for each stream
// (bbk_cursor_open_families), every record handed out, against the floor
// of inflating the file's main stream and walking it once with bson_iter,
// and against the same read in Python (bench/python_alternative.py, when
// python3-bson is installed). Prints the figures as Markdown tables.
//
//   capi_read_bench [--runs N] [--days 1,2,4] [--keep DIR]
#include <bbkconv/bbk.h>
#include <bbkconv/bbkconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_directory.h"
#include "bench/day_generator.h"
#include "bench/dependency_floor.h"
#include "bench/measurement.h"

namespace bbkconv_bench {
namespace {

constexpr int kMinimumRuns = 5;
constexpr char kDate[] = "2026-12-22 00:00:00";
constexpr char kCameraId[] = "CAM0001";

struct Options {
  int runs = kMinimumRuns;
  std::vector<int> days = {1, 2, 4, 8};
  std::string keep;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "capi_read_bench: %s\n", what.c_str());
  std::exit(1);
}

void IgnoreLogLine(const char*) {}

// A family the C read hands out, with the camera it belongs to.
struct FamilyRead {
  int family;
  const char* camera_id;
};

// A file of one shape and the families its reader takes out of it.
struct ShapeFile {
  std::string shape;
  std::string path;
  std::vector<FamilyRead> families;
  bool refused = false;  // the writer would not store a stream this large
};

// The writers refuse a stream document larger than the largest that readers
// accept; such a size is a row of its own, not a failure of the bench.
ShapeFile Written(ShapeFile shape, bool written) {
  if (!written) {
    std::fprintf(stderr, "capi_read_bench: %s refused by the writer\n", shape.path.c_str());
    shape.refused = true;
  }
  return shape;
}

// Copies the fields a camera's compact sample shares with a status sample.
CompactStatusRecord ToCompact(const StatusRecord& s) {
  CompactStatusRecord c{};
  c.time = s.time;
  c.gpsValid = s.gpsValid;
  c.gps0 = s.gps0;
  c.gps1 = s.gps1;
  c.direction = s.direction;
  c.speed = s.speed;
  c.speedUnit = s.speedUnit;
  c.voltageValid = 1;
  c.voltage = 12.5f;
  return c;
}

TransitBusRecord ToTransit(const StatusRecord& s, int i) {
  TransitBusRecord t{};
  t.time = s.time;
  t.vehicleSpeed = s.speed;
  t.engineSpeed = 700 + (i % 1800);
  t.vehicleTotalDistance = 120000 + i * 0.01;
  t.engineTotalRunTime = 5000 + i / 3600.0;
  t.engineCoolantTemp = 80 + i % 15;
  t.batteryVoltage = 24.4;
  t.engineLoad = i % 100;
  t.acceleratorPedal = i % 70;
  t.brakeSwitch = i % 2;
  return t;
}

BwcEventRecord MakeEvent(const SYSTEMTIME& time, int i) {
  BwcEventRecord e{};
  e.time = time;
  e.race = 1;
  e.mtype = static_cast<uint16_t>(1 + i % 3);
  std::snprintf(e.pid, sizeof(e.pid), "P%05d", i);
  std::snprintf(e.bwcs, sizeof(e.bwcs), "%s", kCameraId);
  std::snprintf(e.ekey, sizeof(e.ekey), "event-%d", i);
  return e;
}

// Writes the four shapes of day_count days into dir with the legacy writers.
std::vector<ShapeFile> WriteShapes(const std::string& dir, int day_count) {
  const RecorderDays days = GenerateDays(day_count);
  const HeaderInfo info = BenchHeader();
  const std::string n = std::to_string(day_count);
  const std::vector<BwcEventRecord> no_events;
  const std::vector<PinfoRecord> no_people;
  const std::vector<ObdRecord> no_obd;
  std::vector<ShapeFile> files;

  ShapeFile day{"day",
                dir + "/day_" + n + ".bbk",
                {{BBK_RECORDS_STATUS, nullptr},
                 {BBK_RECORDS_ALARM, nullptr},
                 {BBK_RECORDS_OBD, nullptr},
                 {BBK_RECORDS_PERSONNEL, nullptr}}};
  files.push_back(Written(day, ConvertBBKStructToBsonFile_BWC(
                                   &info, kDate, &days.status, day.path.c_str(), &days.people,
                                   &no_events, &days.alarms, &days.obd, nullptr, nullptr)));

  // Without alarm records the writer derives an "alarms" entry for every
  // status document.
  ShapeFile alarms{"alarm in every document",
                   dir + "/alarms_" + n + ".bbk",
                   {{BBK_RECORDS_STATUS, nullptr}, {BBK_RECORDS_ALARM, nullptr}}};
  files.push_back(Written(alarms, ConvertBBKStructToBsonFile_BWC(
                                      &info, kDate, &days.status, alarms.path.c_str(), &no_people,
                                      &no_events, nullptr, &no_obd, nullptr, nullptr)));

  // The vehicle bus is sampled as often as the engine diagnostics.
  std::vector<TransitBusRecord> transit;
  for (size_t i = 0; i < days.status.size(); i += kObdIntervalSeconds) {
    transit.push_back(ToTransit(days.status[i], static_cast<int>(i)));
  }
  ShapeFile bus{"vehicle bus and OBD",
                dir + "/bus_" + n + ".bbk",
                {{BBK_RECORDS_STATUS, nullptr},
                 {BBK_RECORDS_ALARM, nullptr},
                 {BBK_RECORDS_TRANSIT_BUS, nullptr},
                 {BBK_RECORDS_OBD, nullptr}}};
  // At 4 days this stream outgrows what the writer stores.
  files.push_back(Written(
      bus, ConvertBBKStructToBsonFile_BWC(&info, kDate, &days.status, bus.path.c_str(), &no_people,
                                          &no_events, &days.alarms, &days.obd, &transit, nullptr)));

  std::vector<CompactStatusRecord> samples;
  std::vector<BwcEventRecord> events;
  samples.reserve(days.status.size());
  for (size_t i = 0; i < days.status.size(); ++i) {
    samples.push_back(ToCompact(days.status[i]));
    if (i % 600 == 0) events.push_back(MakeEvent(days.status[i].time, static_cast<int>(i)));
  }
  HeaderInfo camera_info = info;
  std::snprintf(camera_info.bwcId, sizeof(camera_info.bwcId), "%s", kCameraId);
  ShapeFile camera{"camera",
                   dir + "/camera_" + n + ".bbk",
                   {{BBK_RECORDS_CAMERA_STATUS, kCameraId},
                    {BBK_RECORDS_CAMERA_EVENT, kCameraId},
                    {BBK_RECORDS_CAMERA_ALARM, kCameraId}}};
  files.push_back(
      Written(camera, ConvertBWCStructToBsonFile(&camera_info, kDate, &samples, camera.path.c_str(),
                                                 &events, &days.alarms)));
  return files;
}

// Hands out every record of one family; the count, or -1 on failure.
long ReadFamily(const bbk_file_t* file, const FamilyRead& read, double* checksum) {
  bbk_cursor_t* cursor = nullptr;
  if (bbk_cursor_open(file, read.family, read.camera_id, nullptr, &cursor, nullptr) != BBK_OK) {
    return -1;
  }
  long count = 0;
  int code = BBK_OK;
  // The records are read back through one field each, so that handing them
  // out is not optimised away.
  for (;;) {
    switch (read.family) {
      case BBK_RECORDS_STATUS: {
        bbk_status_t r;
        code = bbk_cursor_next_status(cursor, &r, nullptr);
        if (code == BBK_OK) *checksum += r.speed_kmh;
        break;
      }
      case BBK_RECORDS_ALARM:
      case BBK_RECORDS_CAMERA_ALARM: {
        bbk_alarm_t r;
        code = bbk_cursor_next_alarm(cursor, &r, nullptr);
        if (code == BBK_OK) *checksum += r.type;
        break;
      }
      case BBK_RECORDS_TRANSIT_BUS: {
        bbk_transit_bus_t r;
        code = bbk_cursor_next_transit_bus(cursor, &r, nullptr);
        if (code == BBK_OK) *checksum += r.engine_speed;
        break;
      }
      case BBK_RECORDS_OBD: {
        bbk_obd_t r;
        code = bbk_cursor_next_obd(cursor, &r, nullptr);
        if (code == BBK_OK) *checksum += r.time.second;
        break;
      }
      case BBK_RECORDS_PERSONNEL: {
        bbk_personnel_t r;
        code = bbk_cursor_next_personnel(cursor, &r, nullptr);
        if (code == BBK_OK) *checksum += r.time.second;
        break;
      }
      case BBK_RECORDS_CAMERA_STATUS: {
        bbk_camera_status_t r;
        code = bbk_cursor_next_camera_status(cursor, &r, nullptr);
        if (code == BBK_OK) *checksum += r.speed_kmh;
        break;
      }
      case BBK_RECORDS_CAMERA_EVENT: {
        bbk_camera_event_t r;
        code = bbk_cursor_next_camera_event(cursor, &r, nullptr);
        if (code == BBK_OK) *checksum += r.time.second;
        break;
      }
      default: code = BBK_EINVAL;
    }
    if (code != BBK_OK) break;
    ++count;
  }
  bbk_cursor_close(cursor);
  return code == BBK_DONE ? count : -1;
}

// The first `families` families of the file (its samples come first), each
// through a cursor of its own; the records, or -1.
long ReadThroughCursors(const ShapeFile& shape, size_t families, double* checksum) {
  bbk_file_t* file = nullptr;
  if (bbk_file_open(shape.path.c_str(), &file, nullptr) != BBK_OK) return -1;
  long total = 0;
  for (size_t i = 0; i < families; ++i) {
    const FamilyRead& read = shape.families[i];
    const long count = ReadFamily(file, read, checksum);
    if (count < 0) {
      total = -1;
      break;
    }
    total += count;
  }
  bbk_file_close(file);
  return total;
}

// One field of a record, so that handing it out is not optimised away.
double FieldOf(const bbk_record_t& r) {
  switch (r.family) {
    case BBK_RECORDS_STATUS: return r.as.status.speed_kmh;
    case BBK_RECORDS_ALARM:
    case BBK_RECORDS_CAMERA_ALARM: return r.as.alarm.type;
    case BBK_RECORDS_TRANSIT_BUS: return r.as.transit_bus.engine_speed;
    case BBK_RECORDS_OBD: return r.as.obd.time.second;
    case BBK_RECORDS_PERSONNEL: return r.as.personnel.time.second;
    case BBK_RECORDS_CAMERA_STATUS: return r.as.camera_status.speed_kmh;
    default: return r.as.camera_event.time.second;
  }
}

// Hands out every record of families (one stream's) through one cursor; the
// count, or -1 on failure.
long ReadFamilySet(const bbk_file_t* file, unsigned families, const char* camera_id,
                   double* checksum) {
  bbk_cursor_t* cursor = nullptr;
  if (bbk_cursor_open_families(file, families, camera_id, nullptr, &cursor, nullptr) != BBK_OK) {
    return -1;
  }
  long count = 0;
  bbk_record_t record;
  int code;
  while ((code = bbk_cursor_next_record(cursor, &record, nullptr)) == BBK_OK) {
    *checksum += FieldOf(record);
    ++count;
  }
  bbk_cursor_close(cursor);
  return code == BBK_DONE ? count : -1;
}

// Every family of the file, one cursor for each stream that holds them; the
// records, or -1.
long ReadInOnePass(const ShapeFile& shape, double* checksum) {
  unsigned status_stream = 0;
  bool personnel = false;
  const char* camera_id = nullptr;
  unsigned camera = 0;
  for (const FamilyRead& read : shape.families) {
    if (read.family == BBK_RECORDS_PERSONNEL) {
      personnel = true;
    } else if (read.camera_id != nullptr) {
      camera_id = read.camera_id;
      camera |= BBK_FAMILY_BIT(read.family);
    } else {
      status_stream |= BBK_FAMILY_BIT(read.family);
    }
  }
  bbk_file_t* file = nullptr;
  if (bbk_file_open(shape.path.c_str(), &file, nullptr) != BBK_OK) return -1;
  long total = 0;
  const auto add = [&total](long count) { total = total < 0 || count < 0 ? -1 : total + count; };
  if (status_stream != 0) add(ReadFamilySet(file, status_stream, nullptr, checksum));
  if (camera != 0) add(ReadFamilySet(file, camera, camera_id, checksum));
  if (personnel) add(ReadFamilySet(file, BBK_FAMILY_BIT(BBK_RECORDS_PERSONNEL), nullptr, checksum));
  bbk_file_close(file);
  return total;
}

// The cursors ReadInOnePass opens.
size_t StreamsOf(const ShapeFile& shape) {
  bool status_stream = false, personnel = false, camera = false;
  for (const FamilyRead& read : shape.families) {
    personnel = personnel || read.family == BBK_RECORDS_PERSONNEL;
    camera = camera || read.camera_id != nullptr;
    status_stream =
        status_stream || (read.family != BBK_RECORDS_PERSONNEL && read.camera_id == nullptr);
  }
  return size_t{status_stream} + size_t{personnel} + size_t{camera};
}

struct PythonFigures {
  bool ran = false;
  double wall_ms = 0, cpu_ms = 0;
};

// Runs bench/python_alternative.py on the stream: its medians over runs.
PythonFigures RunPython(const ShapeFile& shape, const StreamLocation& where, int runs) {
  PythonFigures figures;
  const std::string command = "/usr/bin/python3 bench/python_alternative.py '" + shape.path + "' " +
                              std::to_string(where.offset) + " " + std::to_string(where.stored) +
                              " " + std::to_string(runs);
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return figures;
  char line[256] = {};
  const bool read = std::fgets(line, sizeof(line), pipe) != nullptr;
  const int status = pclose(pipe);
  if (read && status == 0 && std::sscanf(line, "%lf %lf", &figures.wall_ms, &figures.cpu_ms) == 2) {
    figures.ran = true;
  }
  return figures;
}

struct Row {
  bool refused = false;
  std::string name;
  std::string read;  // which families
  long records = 0;
  size_t stored = 0;  // compressed bytes of the main stream
  Figures figures;
  Figures floor;
  PythonFigures python;
};

double PerSecond(double count, double ms) { return ms > 0 ? count / (ms / 1e3) : 0; }
double MiB(double bytes) { return bytes / (1024.0 * 1024.0); }

void PrintRows(const std::vector<Row>& rows, bool python) {
  std::printf(
      "| day shape | C read | records | wall ms | CPU ms | floor wall ms | floor CPU ms | "
      "wall / floor | CPU / floor | records/s | MB/s per core | peak MiB |%s\n",
      python ? " Python wall ms | Python / C wall |" : "");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|%s\n",
              python ? "---:|---:|" : "");
  for (const Row& row : rows) {
    if (row.refused) {
      std::printf(
          "| %s | refused: larger than the largest stream readers accept | | | | | | | | "
          "| | |%s\n",
          row.name.c_str(), python ? " | |" : "");
      continue;
    }
    const Figures& f = row.figures;
    std::printf("| %s | %s | %ld | %.1f | %.1f | %.1f | %.1f | %.2f | %.2f | %.0f | %.1f | %.1f |",
                row.name.c_str(), row.read.c_str(), row.records, f.wall_ms, f.cpu_ms,
                row.floor.wall_ms, row.floor.cpu_ms, f.wall_ms / row.floor.wall_ms,
                f.cpu_ms / row.floor.cpu_ms, PerSecond(row.records, f.wall_ms),
                MiB(PerSecond(row.stored, f.cpu_ms)), f.peak_mib);
    if (python) {
      if (row.python.ran) {
        std::printf(" %.1f | %.1f |", row.python.wall_ms, row.python.wall_ms / f.wall_ms);
      } else {
        std::printf(" n/a | |");
      }
    }
    std::printf("\n");
  }
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      options.runs = std::max(kMinimumRuns, std::atoi(argv[++i]));
    } else if (arg == "--days" && i + 1 < argc) {
      options.days = ParseDayCounts(argv[++i]);
    } else if (arg == "--keep" && i + 1 < argc) {
      options.keep = argv[++i];
    } else {
      Fail("usage: capi_read_bench [--runs N] [--days 1,2,4] [--keep DIR]");
    }
  }
  return options;
}

}  // namespace
}  // namespace bbkconv_bench

int main(int argc, char** argv) {
  using namespace bbkconv_bench;
  const Options options = ParseOptions(argc, argv);
  SetDebugOutputHandler(&IgnoreLogLine);
  const std::string dir = BenchDirectory(options.keep, "capi_read_bench");
  if (dir.empty()) Fail("cannot create a scratch directory");
  const bool python = std::system("/usr/bin/python3 -c 'import bson' 2>/dev/null") == 0;
  std::vector<Row> rows;
  for (int day_count : options.days) {
    for (const ShapeFile& shape : WriteShapes(dir, day_count)) {
      const std::string name =
          shape.shape + ", " + std::to_string(day_count) + (day_count == 1 ? " day" : " days");
      if (shape.refused) {
        Row refused;
        refused.refused = true;
        refused.name = name;
        rows.push_back(refused);
        continue;
      }
      StreamLocation where;
      if (!LocateMainStream(shape.path, &where)) Fail("cannot read the header of " + shape.path);
      Row samples;
      samples.name = name;
      samples.read = "samples";
      samples.stored = where.stored;
      Row every = samples;
      every.read = "every family (" + std::to_string(shape.families.size()) + " cursors)";
      Row one_pass = samples;
      const size_t streams = StreamsOf(shape);
      one_pass.read = "every family, one pass (" + std::to_string(streams) +
                      (streams == 1 ? " cursor)" : " cursors)");
      double checksum = 0;
      WalkTotals totals;
      const std::vector<Figures> figures = Measure(
          options.runs,
          {{"samples", [] {},
            [&] { return (samples.records = ReadThroughCursors(shape, 1, &checksum)) > 0; }},
           {"every family", [] {},
            [&] {
              return (every.records = ReadThroughCursors(shape, shape.families.size(), &checksum)) >
                     0;
            }},
           {"every family, one pass", [] {},
            [&] { return (one_pass.records = ReadInOnePass(shape, &checksum)) > 0; }},
           {"floor", [] {}, [&] { return ReadFloor(shape.path, where, &totals); }}});
      samples.figures = figures[0];
      every.figures = figures[1];
      one_pass.figures = figures[2];
      samples.floor = every.floor = one_pass.floor = figures[3];
      if (python) {
        samples.python = every.python = one_pass.python = RunPython(shape, where, options.runs);
      }
      if (one_pass.records != every.records) Fail("the one-pass read lost records");
      rows.push_back(samples);
      rows.push_back(every);
      rows.push_back(one_pass);
    }
  }
  std::printf("Medians of %d runs; records are those of every family the file holds.\n\n",
              options.runs);
  PrintRows(rows, python);
  if (options.keep.empty()) std::filesystem::remove_all(dir);
  return 0;
}
