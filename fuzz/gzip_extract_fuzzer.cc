// Any bytes as a gzip member and as base64 text, with a capped output.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "container/base64.h"
#include "container/gzip_codec.h"

namespace {

constexpr uint32_t kCapacity = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(kCapacity);
  uint32_t capacity = kCapacity;
  bbkconv::GzipExtract(data, static_cast<uint32_t>(size), out.data(), &capacity);
  size_t counter = 0;
  const std::string decoded =
      bbkconv::Base64Decode(reinterpret_cast<const char*>(data), size, &counter);
  capacity = kCapacity;
  bbkconv::GzipExtract(reinterpret_cast<const uint8_t*>(decoded.data()),
                       static_cast<uint32_t>(decoded.size()), out.data(), &capacity);
  return 0;
}
