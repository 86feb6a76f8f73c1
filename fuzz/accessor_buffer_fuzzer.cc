// Any bytes loaded into the document accessor with LoadBuffer, then read
// through every getter and enumeration.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bbkconv/bbkconv.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr int kDepth = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbkconv_fuzz::DiscardLogs();
  const std::vector<uint8_t> bytes = bbkconv_fuzz::StreamHoldingDeclaredSize(data, size);
  if (bytes.empty()) return 0;
  std::unique_ptr<CBson> accessor(CreateBson());
  if (!accessor->LoadBuffer(bytes.data(), 0)) return 0;
  bbkconv_fuzz::ExerciseAccessor(accessor.get(), kDepth);
  return 0;
}
