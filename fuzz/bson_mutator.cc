// The mutator of the bare-stream and accessor targets: the input is one
// BSON document, mutated with its size word kept right most of the time.
#include <cstring>
#include <random>
#include <vector>

#include "fuzz/mutation.h"

namespace {

constexpr size_t kDocumentGrowth = 256;

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
  std::minstd_rand random(seed);
  std::vector<uint8_t> document(data, data + size);
  bbkconv_fuzz::MutateDocument(&random, kDocumentGrowth, &document);
  if (document.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::memcpy(data, document.data(), document.size());
  return document.size();
}
