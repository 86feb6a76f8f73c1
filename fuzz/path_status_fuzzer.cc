// Any bytes as a file on disk read by ConvertJsonFileToBBkStruct.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bbkconv/bbkconv.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbkconv_fuzz::DiscardLogs();
  const std::string path = bbkconv_fuzz::WriteInputFile(data, size);
  // Without a file there is nothing to convert, so the input is skipped, not reported.
  if (path.empty()) return 0;
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
  std::vector<ObdRecord> obd;
  std::vector<TransitBusRecord> transit;
  std::vector<CarBusRecord> car;
  HeaderInfo info{};
  int32_t progress = 0;
  // Every record list and the header are supplied, so that each output can be filled; the result
  // is dropped, since only a crash or a sanitizer report counts.
  ConvertJsonFileToBBkStruct(path, &status, &progress, nullptr, &info, &alarms, &obd, &transit,
                             &car);
  return 0;
}
