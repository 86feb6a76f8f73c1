// The directory a benchmark writes its files to.
#ifndef BBKCONV_BENCH_BENCH_DIRECTORY_H_
#define BBKCONV_BENCH_BENCH_DIRECTORY_H_

#include <string>

namespace bbkconv_bench {

// keep, created when missing, when it is not empty; else a new directory
// "<prefix>-XXXXXX" in the system's temporary directory. Empty when the new
// directory cannot be made.
std::string BenchDirectory(const std::string& keep, const std::string& prefix);

}  // namespace bbkconv_bench

#endif  // BBKCONV_BENCH_BENCH_DIRECTORY_H_
