/*
 * Makes a gzip member in one libdeflate call, with a compressor allocated and released within each
 * call, so calls share no state.
 */
#include "container/libdeflate_deflate.h"

#include <libdeflate.h>

#include <memory>

#include "container/gzip_codec.h"

namespace bbkconv {
namespace {

struct CompressorRelease {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};

}  // namespace

bool LibdeflateGzipCompress(const uint8_t* input, uint32_t length, int level, uint8_t* output,
                            uint32_t* capacity, bool* out_of_memory) {
  if (out_of_memory != nullptr) *out_of_memory = false;
  // libdeflate has no level -1, so that becomes 6; 0 to 9 pass unchanged.
  const int own_level = level == kDefaultCompressionLevel ? kLibdeflateDefaultLevel : level;
  // A level is always one libdeflate takes, so a null compressor is want of
  // memory.
  std::unique_ptr<libdeflate_compressor, CompressorRelease> compressor(
      libdeflate_alloc_compressor(own_level));
  if (compressor == nullptr) {
    if (out_of_memory != nullptr) *out_of_memory = true;
    return false;
  }
  const size_t produced =
      libdeflate_gzip_compress(compressor.get(), input, length, output, *capacity);
  // libdeflate returns 0 when the member does not fit; out_of_memory is already false then.
  // Otherwise produced is at most *capacity, so the narrowing below loses nothing.
  if (produced == 0) return false;
  *capacity = static_cast<uint32_t>(produced);
  return true;
}

}  // namespace bbkconv
