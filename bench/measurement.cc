/*
 * Runs benchmark cases in rounds and reduces their samples to medians. Measure samples the clocks
 * and the kernel's memory figures for this process around each operation, keeps one list per case
 * and figure, and sorts them out at the end. Memory figures depend on order: trim the heap, read
 * the resident size, reset the peak, run, read the peak.
 */
#include "bench/measurement.h"

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace bbkconv_bench {
namespace {

double NowMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A value in kB from /proc/self/status; -1 when it cannot be read.
long StatusKb(const std::string& field) {
  // The colon test rejects longer names that merely start with field. A line "VmRSS:   2048 kB"
  // gives 2048, as strtol skips the blanks and stops at the unit.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, field.size(), field) == 0 && line[field.size()] == ':') {
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
  }
  return -1;
}

// Sets the resident high-water mark back to the present resident size.
bool ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  // The flush forces the write now, so the stream's state shows whether the kernel accepted it.
  out.flush();
  return static_cast<bool>(out);
}

// REQUIRES: values is not empty. Takes a copy, so sorting leaves the caller's order alone; {4, 1,
// 3, 2} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

std::vector<Figures> Measure(int runs, const std::vector<Case>& cases) {
  std::vector<std::vector<double>> wall(cases.size()), cpu(cases.size()), peak(cases.size());
  bool peak_known = true;
  for (int i = 0; i < runs; ++i) {
    for (size_t c = 0; c < cases.size(); ++c) {
      cases[c].prepare();
      // Free heap pages go back to the system, so that a run's own
      // allocations show in the resident size even where the allocator
      // reuses them.
      malloc_trim(0);
      const long resident = StatusKb("VmRSS");
      // ResetPeak stands first so that short-circuiting cannot skip it after an earlier failure.
      // One failure marks the peak unknown for all cases.
      peak_known = ResetPeak() && resident >= 0 && peak_known;
      const double wall0 = NowMs(CLOCK_MONOTONIC);
      const double cpu0 = NowMs(CLOCK_PROCESS_CPUTIME_ID);
      const bool ok = cases[c].op();
      const double cpu1 = NowMs(CLOCK_PROCESS_CPUTIME_ID);
      const double wall1 = NowMs(CLOCK_MONOTONIC);
      // Read after both clocks stop, so parsing the status file is not timed.
      const long high = StatusKb("VmHWM");
      if (!ok) {
        std::fprintf(stderr, "day_bench: %s failed\n", cases[c].name);
        std::exit(1);
      }
      wall[c].push_back(wall1 - wall0);
      cpu[c].push_back(cpu1 - cpu0);
      peak[c].push_back(static_cast<double>(high - resident) / 1024.0);
    }
  }
  std::vector<Figures> figures(cases.size());
  for (size_t c = 0; c < cases.size(); ++c) {
    figures[c].wall_ms = Median(wall[c]);
    figures[c].cpu_ms = Median(cpu[c]);
    figures[c].peak_mib = peak_known ? Median(peak[c]) : -1;
  }
  return figures;
}

// REQUIRES: samples > 0. A sleep lasts at least the requested time, so the excess over 1 is the
// cost of waking up.
double MeanPauseMs(int samples) {
  const double start = NowMs(CLOCK_MONOTONIC);
  for (int i = 0; i < samples; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return (NowMs(CLOCK_MONOTONIC) - start) / samples;
}

std::vector<int> ParseDayCounts(const char* text) {
  std::vector<int> days;
  for (const char* p = text; *p != '\0';) {
    const int count = static_cast<int>(std::strtol(p, nullptr, 10));
    // Held to the range GenerateDays accepts: "0,3,12" gives 1, 3, 8. Text that is not a number
    // parses as 0 and becomes 1.
    days.push_back(std::max(1, std::min(8, count)));
    const char* comma = std::strchr(p, ',');
    p = comma != nullptr ? comma + 1 : p + std::strlen(p);
  }
  return days;
}

}  // namespace bbkconv_bench
