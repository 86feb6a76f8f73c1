// Any bytes as a file image handed to getJsonFileBuffBWCinfo: the camera ids
// of the directory, written into a whole id list.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "bbkconv/bbkconv.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbkconv_fuzz::DiscardLogs();
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  BwcIdList list;
  std::memset(&list, 0, sizeof(list));
  getJsonFileBuffBWCinfo(data, static_cast<int32_t>(size), &list);
  return 0;
}
