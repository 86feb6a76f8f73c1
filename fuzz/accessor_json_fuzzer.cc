// Any bytes as JSON text for the document accessor's LoadJson, then the
// document read through every getter and enumeration.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bbkconv/bbkconv.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr int kDepth = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbkconv_fuzz::DiscardLogs();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<CBson> accessor(CreateBson());
  if (!accessor->LoadJson(text.c_str(), 0)) return 0;
  bbkconv_fuzz::ExerciseAccessor(accessor.get(), kDepth);
  return 0;
}
