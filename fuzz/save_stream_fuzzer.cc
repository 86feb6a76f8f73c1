// Any bytes as a stream handed to SaveJsonBuffToBsonFile, which reads the
// header texts of the document it wraps: once as a raw document, once as a
// gzip member.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "bbkconv/bbkconv.h"
#include "fuzz/fuzz_support.h"

namespace {

// The decoded size a compressed stream claims; large enough for the seeds.
constexpr uint32_t kClaimedDecodedSize = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbkconv_fuzz::DiscardLogs();
  if (size == 0 || size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  const std::string scratch = bbkconv_fuzz::WriteInputFile(nullptr, 0);
  if (scratch.empty()) return 0;
  const std::string output = scratch + ".saved";
  const int32_t length = static_cast<int32_t>(size);
  SaveJsonBuffToBsonFile(data, length, "T", nullptr, static_cast<uint32_t>(size), 0,
                         output.c_str());
  SaveJsonBuffToBsonFile(data, length, "T", nullptr, kClaimedDecodedSize, 1, output.c_str());
  return 0;
}
