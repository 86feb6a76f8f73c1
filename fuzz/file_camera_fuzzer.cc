// Any bytes as a file image handed to ConvertJsonFileBuffToBwcStruct, asking
// for the camera id the seeds carry (the first stream when none has it).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "bbkconv/bbkconv.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbkconv_fuzz::DiscardLogs();
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  std::vector<CompactStatusRecord> status;
  std::vector<BwcEventRecord> events;
  std::vector<AlarmRecord> alarms;
  int32_t progress = 0;
  const uint8_t stop = 0;
  ConvertJsonFileBuffToBwcStruct(data, static_cast<int32_t>(size), &status, &events, &alarms,
                                 "CAM-0001", &progress, &stop, nullptr);
  return 0;
}
