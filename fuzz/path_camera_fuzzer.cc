// Any bytes as a file on disk read by ConvertJsonFileToBwcStruct for the
// camera id the seeds carry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bbkconv/bbkconv.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbkconv_fuzz::DiscardLogs();
  const std::string path = bbkconv_fuzz::WriteInputFile(data, size);
  if (path.empty()) return 0;
  std::vector<CompactStatusRecord> status;
  std::vector<BwcEventRecord> events;
  std::vector<AlarmRecord> alarms;
  int32_t progress = 0;
  ConvertJsonFileToBwcStruct(path.c_str(), &status, &events, &alarms, "CAM-0001", &progress,
                             nullptr, nullptr);
  return 0;
}
