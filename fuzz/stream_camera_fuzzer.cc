// Any bytes as a decompressed camera stream handed to
// ConvertJsonBuffToBwcStruct, holding at least the size it declares.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "bbkconv/bbkconv.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbkconv_fuzz::DiscardLogs();
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  // The helper's result can differ in length from the input, so the call below passes the stream's
  // own size. An empty result leaves nothing to convert.
  const std::vector<uint8_t> stream = bbkconv_fuzz::StreamHoldingDeclaredSize(data, size);
  if (stream.empty()) return 0;
  std::vector<CompactStatusRecord> status;
  std::vector<BwcEventRecord> events;
  std::vector<AlarmRecord> alarms;
  // Two separate ranges, the higher one first, so the converter cannot count on sorted input.
  const std::vector<TimeRange> ranges{{60000, 120000}, {0, 10}};
  int32_t progress = 0;
  // Stays zero throughout the call, as nothing here changes it.
  const uint8_t stop = 0;
  ConvertJsonBuffToBwcStruct(stream.data(), static_cast<int32_t>(stream.size()), &status, &events,
                             &alarms, &progress, &stop, &ranges);
  return 0;
}
