// Any bytes as a file image handed to ConvertJsonFileBuffToBBkStruct.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "bbkconv/bbkconv.h"
#include "fuzz/fuzz_support.h"

// Hands the input unchanged to the status converter, with an empty vector for each kind of record
// and a stop byte of zero. Inputs too long for the int32_t size parameter are skipped, and the
// outputs are new on each run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbkconv_fuzz::DiscardLogs();
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
  std::vector<ObdRecord> obd;
  std::vector<TransitBusRecord> transit;
  std::vector<CarBusRecord> car;
  HeaderInfo info{};
  int32_t progress = 0;
  const uint8_t stop = 0;
  ConvertJsonFileBuffToBBkStruct(data, static_cast<int32_t>(size), &status, &progress, &stop, &info,
                                 &alarms, &obd, &transit, &car);
  return 0;
}
