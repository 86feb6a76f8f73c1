// Timing and memory of one benchmark case: wall and CPU time as medians over
// several runs, and the peak resident memory a run adds to the process.
#ifndef BBKCONV_BENCH_MEASUREMENT_H_
#define BBKCONV_BENCH_MEASUREMENT_H_

#include <functional>

namespace bbkconv_bench {

struct Figures {
  double wall_ms = 0.0;   // median
  double cpu_ms = 0.0;    // median, this process's CPU time
  double peak_mib = -1;   // median rise of the resident high-water mark; -1 when unknown
};

// Runs op runs times; prepare runs before each, untimed. Exits the program
// with a message when op returns false.
Figures Measure(const char* name, int runs, const std::function<void()>& prepare,
                const std::function<bool()>& op);

// The mean wall time of one 1 ms sleep of this thread, in milliseconds.
double MeanPauseMs(int samples);

}  // namespace bbkconv_bench

#endif  // BBKCONV_BENCH_MEASUREMENT_H_
