// Timing and memory of one benchmark case: wall and CPU time as medians over
// several runs, and the peak resident memory a run adds to the process.
#ifndef BBKCONV_BENCH_MEASUREMENT_H_
#define BBKCONV_BENCH_MEASUREMENT_H_

#include <functional>
#include <vector>

namespace bbkconv_bench {

struct Figures {
  double wall_ms = 0.0;  // median
  double cpu_ms = 0.0;   // median, this process's CPU time
  double peak_mib = -1;  // median rise of the resident high-water mark; -1 when unknown
};

struct Case {
  const char* name;
  std::function<void()> prepare;  // before each run, untimed
  std::function<bool()> op;       // false: the program exits with a message
};

// Runs every case runs times, taking turns (one run of each case per
// round), so that a change in the machine's load falls on all of them alike.
std::vector<Figures> Measure(int runs, const std::vector<Case>& cases);

// The mean wall time of one 1 ms sleep of this thread, in milliseconds.
double MeanPauseMs(int samples);

// The day counts of a "--days" argument such as "1,2,4", each held to 1..4.
std::vector<int> ParseDayCounts(const char* text);

}  // namespace bbkconv_bench

#endif  // BBKCONV_BENCH_MEASUREMENT_H_
