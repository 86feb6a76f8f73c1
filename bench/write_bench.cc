// The C writer's compressors on 1, 2, 4 and 8 generated days, each against
// the zlib floor (the full writer's stream document built with libbson and
// compressed with zlib at the library's settings), and 11 days, whose
// document outgrows what readers accept, so that every compressor refuses
// them:
//   write_bench [--runs N]
// Prints a markdown table of wall and CPU medians, MB/s of document
// written, the output's size against the zlib writer's, and wall against
// the floor.
#include <bbkconv/bbk.h>
#include <bbkconv/bbkconv.h>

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

namespace {

using namespace bbkconv_bench;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "write_bench: %s\n", why.c_str());
  std::exit(1);
}

bbk_time_t CTime(const SYSTEMTIME& t) {
  bbk_time_t out{};
  out.year = t.wYear;
  out.month = t.wMonth;
  out.day = t.wDay;
  out.hour = t.wHour;
  out.minute = t.wMinute;
  out.second = t.wSecond;
  return out;
}

// The status records as a host fills the C struct.
std::vector<bbk_status_t> CStatus(const RecorderDays& days) {
  std::vector<bbk_status_t> out;
  for (const StatusRecord& s : days.status) {
    bbk_status_t c{};
    c.time = CTime(s.time);
    c.position_valid = s.gpsValid;
    c.latitude_deg = s.gps0;
    c.longitude_deg = s.gps1;
    c.speed_kmh = s.speed;
    c.course_deg = s.direction;
    c.voltage_valid = s.voltageValid;
    c.voltage_v = s.voltage;
    c.temperature_inside_valid = s.tempInValid;
    c.temperature_inside_c = s.tempIn;
    c.gsensor_valid = s.gsensorValid;
    c.gsensor_x_g = s.gx;
    c.gsensor_y_g = s.gy;
    c.gsensor_z_g = s.gz;
    out.push_back(c);
  }
  return out;
}

// Writes status to path; on failure *error (when given) holds the writer's.
bool WriteWith(const std::vector<bbk_status_t>& status, const std::string& path, int32_t compressor,
               int32_t threads, bbk_error_t* error = nullptr) {
  bbk_write_options_t options = BBK_WRITE_OPTIONS_INIT;
  options.compressor = compressor;
  bbk_writer_t* writer = nullptr;
  if (bbk_writer_open(path.c_str(), &options, &writer, error) != BBK_OK) return false;
  bool ok = bbk_writer_set_threads(writer, threads, error) == BBK_OK;
  for (size_t i = 0; ok && i < status.size(); ++i) {
    ok = bbk_writer_add_status(writer, &status[i], error) == BBK_OK;
  }
  ok = ok && bbk_writer_finish(writer, error) == BBK_OK;
  bbk_writer_close(writer);
  return ok;
}

struct PythonWrite {
  bool ran = false;
  double wall_ms = 0, cpu_ms = 0, size = 0;
};

// bench/python_alternative.py writing the document of the zlib writer's
// stream again (python3-bson and gzip); not run when python3-bson is missing.
PythonWrite RunPythonWrite(const std::string& path, const bbk_stream_info_t& stream,
                           const std::string& out, int runs) {
  PythonWrite figures;
  const std::string command = "/usr/bin/python3 bench/python_alternative.py write '" + path + "' " +
                              std::to_string(stream.file_offset) + " " +
                              std::to_string(stream.stored_size) + " " + std::to_string(runs) +
                              " '" + out + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return figures;
  char line[256] = {};
  const bool read = std::fgets(line, sizeof(line), pipe) != nullptr;
  const int status = pclose(pipe);
  figures.ran =
      read && status == 0 &&
      std::sscanf(line, "%lf %lf %lf", &figures.wall_ms, &figures.cpu_ms, &figures.size) == 3;
  return figures;
}

struct Variant {
  const char* name;
  int32_t compressor;
  int32_t threads;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) runs = std::max(5, std::atoi(argv[2]));
  SetDebugOutputHandler([](const char*) {});
  const std::string dir = BenchDirectory("", "write_bench");
  if (dir.empty()) Fail("cannot create a scratch directory");
  const Variant variants[] = {
      {"zlib", BBK_COMPRESSOR_ZLIB, 0},
      {"fast", BBK_COMPRESSOR_FAST, 0},
      {"parallel, 1 thread", BBK_COMPRESSOR_PARALLEL, 1},
      {"parallel, 2 threads", BBK_COMPRESSOR_PARALLEL, 2},
      {"parallel, 4 threads", BBK_COMPRESSOR_PARALLEL, 4},
  };
  std::printf(
      "Medians of %d runs of the C writer (status records), against the zlib floor, and of "
      "Python (python3-bson + gzip) encoding and compressing the same document.\n\n",
      runs);
  std::printf("| days | compressor | wall ms | CPU ms | MB/s | size vs zlib | wall vs floor |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const int day_count : {1, 2, 4, 8}) {
    const RecorderDays days = GenerateDays(day_count);
    const std::vector<bbk_status_t> status = CStatus(days);
    std::vector<Case> cases;
    cases.push_back({"floor", [] {},
                     [&days] {
                       FloorDocument doc;
                       BuildFloorDocument(days, StreamShape::kFullWriter, &doc);
                       return !GzipAtLibrarySettings(doc.data(), doc.size()).empty();
                     }});
    for (const Variant& v : variants) {
      const std::string path = dir + "/" + std::to_string(day_count) + "-" + v.name + ".bbk";
      cases.push_back(
          {v.name, [] {},
           [&status, path, v] { return WriteWith(status, path, v.compressor, v.threads); }});
    }
    const std::vector<Figures> figures = Measure(runs, cases);
    const double zlib_size = static_cast<double>(
        std::filesystem::file_size(dir + "/" + std::to_string(day_count) + "-zlib.bbk"));
    // The document's size: what the zlib writer's stream decodes to.
    bbk_file_t* file = nullptr;
    bbk_stream_info_t info{};
    if (bbk_file_open((dir + "/" + std::to_string(day_count) + "-zlib.bbk").c_str(), &file,
                      nullptr) != BBK_OK ||
        bbk_file_stream_info(file, 0, &info, nullptr) != BBK_OK) {
      Fail("cannot read the zlib writer's file");
    }
    bbk_file_close(file);
    const std::string zlib_path = dir + "/" + std::to_string(day_count) + "-zlib.bbk";
    const PythonWrite python =
        RunPythonWrite(zlib_path, info, dir + "/" + std::to_string(day_count) + ".py.gz", runs);
    const double mb = static_cast<double>(info.decoded_size) / 1e6;
    std::printf("| %d | floor (libbson + zlib) | %.0f | %.0f | %.0f | | 1.00x |\n", day_count,
                figures[0].wall_ms, figures[0].cpu_ms, mb / (figures[0].wall_ms / 1000));
    for (size_t i = 0; i < sizeof(variants) / sizeof(variants[0]); ++i) {
      const Figures& f = figures[i + 1];
      const std::string path =
          dir + "/" + std::to_string(day_count) + "-" + variants[i].name + ".bbk";
      std::printf("| %d | %s | %.0f | %.0f | %.0f | %.3f | %.2fx |\n", day_count, variants[i].name,
                  f.wall_ms, f.cpu_ms, mb / (f.wall_ms / 1000),
                  static_cast<double>(std::filesystem::file_size(path)) / zlib_size,
                  f.wall_ms / figures[0].wall_ms);
    }
    if (python.ran) {
      // The member alone, against the zlib writer's whole file.
      std::printf("| %d | Python (bson + gzip) | %.0f | %.0f | %.0f | %.3f | %.2fx |\n", day_count,
                  python.wall_ms, python.cpu_ms, mb / (python.wall_ms / 1000),
                  python.size / zlib_size, python.wall_ms / figures[0].wall_ms);
    }
  }
  // A day's document is some 16 MB, so 11 days are the fewest that outgrow
  // the largest a reader accepts (about 168 MB): every compressor must
  // refuse them with the writer's error. Not timed.
  constexpr int kRefusedDays = 11;
  const std::vector<bbk_status_t> status = CStatus(GenerateDays(kRefusedDays));
  for (const Variant& v : variants) {
    const std::string path = dir + "/" + std::to_string(kRefusedDays) + "-" + v.name + ".bbk";
    bbk_error_t error{};
    if (WriteWith(status, path, v.compressor, v.threads, &error)) {
      Fail(std::to_string(kRefusedDays) + " days were written with " + v.name);
    }
    // The message names the scratch path; the table shows the file's name.
    std::string message = error.message;
    const size_t at = message.find(dir + "/");
    if (at != std::string::npos) message.erase(at, dir.size() + 1);
    std::printf("| %d | %s | refused: %s | | | | |\n", kRefusedDays, v.name, message.c_str());
  }
  std::filesystem::remove_all(dir);
  return 0;
}
