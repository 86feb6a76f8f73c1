// The benchmark of the bbkconv tool: every command run as a process of its
// own on files of 1, 2 and 4 generated days, with the operating system's
// figures of each finished run, printed as a Markdown table.
//
//   tool_bench [--runs N] [--tool PATH] [--keep DIR]
//
// Every figure is the median of N runs (at least 3); the sizes of one
// command take turns, so that a change in the machine's load falls on all of
// them alike. The ratio columns give each 4-day figure over 4 times the
// 1-day figure: 1.00 is linear. The last columns give the peak memory beyond
// the day file and its largest decompressed stream, which a command may hold
// while it reads, and whether that stays within kBoundMib.
#include <bbkconv/bbk.h>
#include <bbkconv/bbkconv.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_directory.h"
#include "bench/day_generator.h"

#ifndef BBKCONV_BENCH_TOOL
#define BBKCONV_BENCH_TOOL "bbkconv"
#endif

namespace bbkconv_bench {
namespace {

constexpr int kMinimumRuns = 3;
constexpr int kDayCounts[] = {1, 2, 4};
constexpr char kDate[] = "2026-12-22 00:00:00";
// What a command may hold beyond the file and one decompressed stream.
constexpr double kBoundMib = 32;
constexpr double kMib = 1024.0 * 1024.0;

struct Options {
  int runs = 5;
  std::string tool = BBKCONV_BENCH_TOOL;
  std::string keep;
  std::string only;  // the commands whose name holds it; all when empty
};

// One finished run of a command, as the kernel accounts it.
struct Run {
  double wall_s = 0;
  double user_s = 0;
  double sys_s = 0;
  double rss_mib = 0;  // the child's peak resident memory
};

void IgnoreLogLine(const char*) {}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "tool_bench: %s\n", what.c_str());
  std::exit(1);
}

double Seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

double NowS() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Exit code of validate when it found warnings only: the generated days of
// 2 and 4 days hold records outside the header's day.
constexpr int kExitWarningsOnly = 4;

// Runs argv with standard output to stdout_path (or /dev/null) and
// standard error to /dev/null; exits the benchmark when it fails (exits
// other than 0, and kExitWarningsOnly unless warnings_ok).
Run RunCommand(const std::vector<std::string>& argv, const std::string& stdout_path,
               bool warnings_ok = false) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const double start = NowS();
  const pid_t pid = fork();
  if (pid < 0) Fail("cannot start a process");
  if (pid == 0) {
    const int out = open(stdout_path.empty() ? "/dev/null" : stdout_path.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("/dev/null", O_WRONLY);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
      _exit(127);
    }
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) Fail("cannot wait for " + argv[0]);
  Run run;
  run.wall_s = NowS() - start;
  const bool accepted =
      WIFEXITED(status) &&
      (WEXITSTATUS(status) == 0 || (warnings_ok && WEXITSTATUS(status) == kExitWarningsOnly));
  if (!accepted) {
    std::string line;
    for (const std::string& a : argv) line += " " + a;
    Fail("the command failed:" + line);
  }
  run.user_s = Seconds(usage.ru_utime);
  run.sys_s = Seconds(usage.ru_stime);
  run.rss_mib = usage.ru_maxrss / 1024.0;  // kB on Linux
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Run MedianRun(const std::vector<Run>& runs) {
  std::vector<double> wall, user, sys, rss;
  for (const Run& r : runs) {
    wall.push_back(r.wall_s);
    user.push_back(r.user_s);
    sys.push_back(r.sys_s);
    rss.push_back(r.rss_mib);
  }
  return Run{Median(wall), Median(user), Median(sys), Median(rss)};
}

// The files of one size: the day file, its two halves for merge (every
// other second each, both starting on the first day) and its CSV export.
struct DayFiles {
  std::string day;
  std::string even;
  std::string odd;
  std::string csv;
  double held_mib = 0;  // the day file and its largest decompressed stream
};

// The size of the file at path and of its largest decompressed stream.
double HeldMib(const std::string& path) {
  bbk_file_t* file = nullptr;
  bbk_error_t error;
  if (bbk_file_open(path.c_str(), &file, &error) != BBK_OK) Fail("cannot open " + path);
  bbk_header_t header;
  size_t largest = 0;
  if (bbk_file_header(file, &header, &error) != BBK_OK) Fail("cannot read " + path);
  for (int32_t i = 0; i < header.stream_count; ++i) {
    bbk_stream_info_t info;
    if (bbk_file_stream_info(file, i, &info, &error) != BBK_OK) Fail("cannot read " + path);
    largest = std::max(largest, static_cast<size_t>(info.decoded_size));
  }
  bbk_file_close(file);
  return (static_cast<double>(std::filesystem::file_size(path)) + largest) / kMib;
}

void WriteDayFile(const RecorderDays& days, const std::string& path) {
  HeaderInfo info = BenchHeader();
  std::vector<BwcEventRecord> no_events;
  RecorderDays copy = days;  // the export takes its vectors by pointer
  if (!ConvertBBKStructToBsonFile_BWC(&info, kDate, &copy.status, path.c_str(), &copy.people,
                                      &no_events, &copy.alarms, &copy.obd, nullptr, nullptr)) {
    Fail("cannot write " + path);
  }
}

DayFiles MakeDayFiles(const Options& options, const std::string& dir, int day_count) {
  const std::string stem = dir + "/" + std::to_string(day_count) + "d";
  DayFiles files{stem + ".bbk", stem + "-even.bbk", stem + "-odd.bbk", stem + ".csv"};
  const RecorderDays days = GenerateDays(day_count);
  WriteDayFile(days, files.day);
  RecorderDays even = days;
  RecorderDays odd;
  even.status.clear();
  for (size_t i = 0; i < days.status.size(); ++i) {
    (i % 2 == 0 ? even : odd).status.push_back(days.status[i]);
  }
  WriteDayFile(even, files.even);
  WriteDayFile(odd, files.odd);
  RunCommand({options.tool, "export", files.day, "--format", "csv", "-o", files.csv}, "");
  files.held_mib = HeldMib(files.day);
  return files;
}

struct Command {
  std::string name;
  // The arguments after the tool's path, for the files of one size; output
  // files go to out.
  std::vector<std::string> (*args)(const DayFiles& files, const std::string& out);
  bool to_stdout;            // the command writes its result to standard output
  bool warnings_ok = false;  // exit kExitWarningsOnly is a success
};

std::vector<Command> Commands() {
  return {
      {"info",
       [](const DayFiles& f, const std::string&) {
         return std::vector<std::string>{"info", f.day};
       },
       true},
      {"dump --ndjson",
       [](const DayFiles& f, const std::string&) {
         return std::vector<std::string>{"dump", "--ndjson", f.day};
       },
       true},
      {"dump",
       [](const DayFiles& f, const std::string&) {
         return std::vector<std::string>{"dump", f.day};
       },
       true},
      {"validate",
       [](const DayFiles& f, const std::string&) {
         return std::vector<std::string>{"validate", f.day};
       },
       true, true},
      {"export --format csv",
       [](const DayFiles& f, const std::string& out) {
         return std::vector<std::string>{"export", f.day, "--format", "csv", "-o", out};
       },
       false},
      {"export --format gpx",
       [](const DayFiles& f, const std::string& out) {
         return std::vector<std::string>{"export", f.day, "--format", "gpx", "-o", out};
       },
       false},
      {"export --format gpx --from 06:00:00 --to 18:00:00",
       [](const DayFiles& f, const std::string& out) {
         return std::vector<std::string>{"export",   f.day,  "--format", "gpx", "--from",
                                         "06:00:00", "--to", "18:00:00", "-o",  out};
       },
       false},
      {"export --format geojson",
       [](const DayFiles& f, const std::string& out) {
         return std::vector<std::string>{"export", f.day, "--format", "geojson", "-o", out};
       },
       false},
      {"export --format kml",
       [](const DayFiles& f, const std::string& out) {
         return std::vector<std::string>{"export", f.day, "--format", "kml", "-o", out};
       },
       false},
      {"trips",
       [](const DayFiles& f, const std::string&) {
         return std::vector<std::string>{"trips", f.day};
       },
       true},
      {"stops",
       [](const DayFiles& f, const std::string&) {
         return std::vector<std::string>{"stops", f.day};
       },
       true},
      {"summary",
       [](const DayFiles& f, const std::string&) {
         return std::vector<std::string>{"summary", f.day};
       },
       true},
      {"report",
       [](const DayFiles& f, const std::string& out) {
         return std::vector<std::string>{"report", f.day, "-o", out};
       },
       false},
      {"write --from-csv",
       [](const DayFiles& f, const std::string& out) {
         return std::vector<std::string>{"write", "--from-csv", f.csv, out};
       },
       false},
      {"merge (two halves)",
       [](const DayFiles& f, const std::string& out) {
         return std::vector<std::string>{"merge", out, f.even, f.odd};
       },
       false},
  };
}

std::string Fixed(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.*f", digits, value);
  return text;
}

std::string Ratio(double four_days, double one_day) {
  return one_day > 0 ? Fixed(four_days / (4 * one_day), 2) : "";
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      options.runs = std::max(kMinimumRuns, std::atoi(argv[++i]));
    } else if (arg == "--tool" && i + 1 < argc) {
      options.tool = argv[++i];
    } else if (arg == "--keep" && i + 1 < argc) {
      options.keep = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      options.only = argv[++i];
    } else {
      Fail("usage: tool_bench [--runs N] [--tool PATH] [--keep DIR] [--only TEXT]");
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
  const std::string dir = BenchDirectory(options.keep, "tool_bench");
  if (dir.empty()) Fail("cannot create a scratch directory");
  std::map<int, DayFiles> files;
  for (int days : kDayCounts) files[days] = MakeDayFiles(options, dir, days);
  for (int days : kDayCounts) {
    std::printf("%d day(s): file and largest decompressed stream %s MiB\n", days,
                Fixed(files[days].held_mib, 1).c_str());
  }

  std::printf("Medians of %d runs; seconds, and the peak resident memory of the process.\n\n",
              options.runs);
  std::printf(
      "| command | days | wall s | user s | sys s | max RSS MiB | 4 days / 4 x 1 day: "
      "wall | user | sys | RSS | peak - (file + stream) MiB | within %.0f MiB |\n",
      kBoundMib);
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|:---:|\n");
  for (const Command& command : Commands()) {
    if (command.name.find(options.only) == std::string::npos) continue;
    std::map<int, std::vector<Run>> runs;
    // One warm-up round, then the sizes in turn.
    for (int round = -1; round < options.runs; ++round) {
      for (int days : kDayCounts) {
        const std::string out = dir + "/out-" + std::to_string(days);
        const std::string stdout_path = command.to_stdout ? dir + "/stdout" : "";
        std::vector<std::string> argv = command.args(files[days], out);
        argv.insert(argv.begin(), options.tool);
        const Run run = RunCommand(argv, stdout_path, command.warnings_ok);
        if (round >= 0) runs[days].push_back(run);
      }
    }
    const Run one = MedianRun(runs[1]);
    for (int days : kDayCounts) {
      const Run m = MedianRun(runs[days]);
      std::string ratios = " |  |  | ";
      if (days == 4) {
        ratios = Ratio(m.wall_s, one.wall_s) + " | " + Ratio(m.user_s, one.user_s) + " | " +
                 Ratio(m.sys_s, one.sys_s) + " | " + Ratio(m.rss_mib, one.rss_mib);
      }
      const double beyond = m.rss_mib - files[days].held_mib;
      std::printf("| %s | %d | %s | %s | %s | %s | %s | %s | %s |\n", command.name.c_str(), days,
                  Fixed(m.wall_s, 3).c_str(), Fixed(m.user_s, 3).c_str(), Fixed(m.sys_s, 3).c_str(),
                  Fixed(m.rss_mib, 1).c_str(), ratios.c_str(), Fixed(beyond, 1).c_str(),
                  beyond <= kBoundMib ? "yes" : "no");
    }
    std::fflush(stdout);
  }
  if (options.keep.empty()) std::filesystem::remove_all(dir);
  return 0;
}
