// Any bytes as pinfo JSON for ConvertJsonBuffToBlackBoxStruct.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bbkconv/bbkconv.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbkconv_fuzz::DiscardLogs();
  // The converter takes a signed 32-bit length, which a larger size would not fit.
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  // The copy adds a NUL after the last byte, which libFuzzer's buffer lacks; zero bytes inside the
  // input are kept and counted in the length.
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<PinfoRecord> records;
  std::vector<PinfoRecord>* out = &records;
  ConvertJsonBuffToBlackBoxStruct(text.c_str(), static_cast<int32_t>(size), &out, 1);
  return 0;
}
