// Any bytes as a file image handed to ConvertJsonFileBuffToALLBwc, with
// room for the most camera streams a file can have.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "bbkconv/bbkconv.h"
#include "container/file_format.h"
#include "fuzz/fuzz_support.h"

namespace {

// The host's id buffers: the longest id a writer stores and its NUL.
constexpr size_t kIdBufferSize = sizeof(HeaderInfo::bwcId);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbkconv_fuzz::DiscardLogs();
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  constexpr int kCameras = bbkconv::kMaxStreams;
  std::array<std::vector<CompactStatusRecord>, kCameras> status;
  std::array<std::vector<BwcEventRecord>, kCameras> events;
  std::array<std::vector<AlarmRecord>, kCameras> alarms;
  std::array<std::array<char, kIdBufferSize>, kCameras> id_buffers{};
  std::array<char*, kCameras> ids{};
  for (int i = 0; i < kCameras; ++i) ids[i] = id_buffers[i].data();
  const std::vector<TimeRange> ranges{{0, 235959}};
  int32_t progress = 0;
  ConvertJsonFileBuffToALLBwc(data, static_cast<int32_t>(size), status.data(), events.data(),
                              alarms.data(), ids.data(), &progress, nullptr, &ranges);
  return 0;
}
