// Any bytes as a decompressed status stream handed to
// ConvertJsonBuffToBBkStruct, holding at least the size it declares.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "bbkconv/bbkconv.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbkconv_fuzz::DiscardLogs();
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  // The converter gets this copy and its size, not the fuzzer's input, because the two can differ
  // in length; an empty one is skipped.
  const std::vector<uint8_t> stream = bbkconv_fuzz::StreamHoldingDeclaredSize(data, size);
  if (stream.empty()) return 0;
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
  std::vector<ObdRecord> obd;
  std::vector<TransitBusRecord> transit;
  std::vector<CarBusRecord> car;
  // Starts zeroed, so fields the converter leaves alone have a defined value.
  HeaderInfo info{};
  int32_t progress = 0;
  // All five record lists are passed, which lets one input reach each kind of output.
  ConvertJsonBuffToBBkStruct(stream.data(), static_cast<int32_t>(stream.size()), &status, &progress,
                             nullptr, &info, &alarms, &obd, &transit, &car);
  return 0;
}
