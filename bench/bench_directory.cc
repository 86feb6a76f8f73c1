/*
 * Makes either the named directory or a fresh temporary one, whose final name mkdtemp writes into
 * pattern in place of the X's.
 */
#include "bench/bench_directory.h"

#include <stdlib.h>

#include <filesystem>

namespace bbkconv_bench {

std::string BenchDirectory(const std::string& keep, const std::string& prefix) {
  if (!keep.empty()) {
    std::filesystem::create_directories(keep);
    return keep;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace bbkconv_bench
