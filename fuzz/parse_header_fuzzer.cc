// Any bytes as a whole file image: parsing and extracting every stream must
// stay inside the buffers.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "bbkconv/debug_output.h"
#include "container/black_box_file.h"

namespace {

// Declared sizes up to the largest stream document are legal; the fuzzer
// skips extracting the large ones to stay fast.
constexpr int32_t kLargestExtractedSize = 1 << 20;

void Discard(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetDebugOutputHandler(&Discard);
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  bbkconv::BlackBoxFile file;
  if (!file.ParseHeader(data, static_cast<int32_t>(size))) return 0;
  for (int32_t i = 0; i < file.directory().count(); ++i) {
    if (file.directory().entry(i).decoded_size > kLargestExtractedSize) continue;
    std::unique_ptr<uint8_t[]> out;
    int32_t length = 0;
    file.ExtractStream(i, &out, &length);
  }
  return 0;
}
