/*
 * Lets libFuzzer rewrite a document inside a buffer enlarged by grow, trims it to the result and
 * usually renews its leading length.
 */
#include "fuzz/mutation.h"

#include "platform/le_coding.h"

namespace bbkconv_fuzz {

void MutateDocument(std::minstd_rand* random, size_t grow, std::vector<uint8_t>* document) {
  const size_t size = document->size();
  document->resize(size + grow);
  const size_t mutated = LLVMFuzzerMutate(document->data(), size, document->size());
  document->resize(mutated);
  // The length word takes four bytes, so shorter results stay as they are; about one in eight
  // keeps whatever length the mutator left.
  if (document->size() >= 4 && (*random)() % 8 != 0) {
    bbkconv::EncodeFixed32(document->data(), static_cast<uint32_t>(document->size()));
  }
}

}  // namespace bbkconv_fuzz
