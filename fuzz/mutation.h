// What the structure-aware mutators share: libFuzzer's own byte mutator and
// the mutation of one BSON document in a vector.
#ifndef BBKCONV_FUZZ_MUTATION_H_
#define BBKCONV_FUZZ_MUTATION_H_

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace bbkconv_fuzz {

// Mutates document in place with libFuzzer's mutator (dictionary included),
// letting it grow by at most grow bytes; most of the time the size word is
// then set to the new length, so that the readers go past the size check.
void MutateDocument(std::minstd_rand* random, size_t grow, std::vector<uint8_t>* document);

}  // namespace bbkconv_fuzz

#endif  // BBKCONV_FUZZ_MUTATION_H_
