// Stream documents that once made a reader fail under the sanitizers, and
// documents at the edges of a reader's limits, added to every seed corpus
// so that each run starts from them.
#ifndef BBKCONV_FUZZ_REGRESSION_SEEDS_H_
#define BBKCONV_FUZZ_REGRESSION_SEEDS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace bbkconv_fuzz {

struct RegressionSeed {
  std::string name;
  std::vector<uint8_t> document;
};

// The documents, each with a name that says what it holds.
std::vector<RegressionSeed> RegressionSeeds();

}  // namespace bbkconv_fuzz

#endif  // BBKCONV_FUZZ_REGRESSION_SEEDS_H_
