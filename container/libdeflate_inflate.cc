#include "container/libdeflate_inflate.h"

#include <libdeflate.h>

#include <memory>

#include "container/gzip_codec.h"

namespace bbkconv {
namespace {

constexpr uint32_t kGzipHeaderBytes = 10;
constexpr uint8_t kFlagsByte = 3;
// FHCRC (bit 1) and the reserved bits 5 to 7: zlib checks or rejects them,
// libdeflate does not, so such a member goes to zlib.
constexpr uint8_t kFlagsLeftToZlib = 0xE2;

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

bool LibdeflateExtractExact(const uint8_t* input, uint32_t length, uint8_t* output,
                            uint32_t capacity) {
  if (input == nullptr || output == nullptr || length < kGzipHeaderBytes || capacity == 0 ||
      (input[kFlagsByte] & kFlagsLeftToZlib) != 0) {
    return false;
  }
  std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
      libdeflate_alloc_decompressor());
  if (decompressor == nullptr) return false;
  // No out-count: libdeflate then fails unless the output is exactly full.
  size_t taken = 0;
  return libdeflate_gzip_decompress_ex(decompressor.get(), input, length, output, capacity, &taken,
                                       nullptr) == LIBDEFLATE_SUCCESS;
}

bool GzipExtractPreferLibdeflate(const uint8_t* input, uint32_t length, uint8_t* output,
                                 uint32_t* capacity, bool* out_of_memory) {
  if (capacity != nullptr && LibdeflateExtractExact(input, length, output, *capacity)) {
    if (out_of_memory != nullptr) *out_of_memory = false;
    return true;
  }
  return GzipExtract(input, length, output, capacity, out_of_memory);
}

}  // namespace bbkconv
