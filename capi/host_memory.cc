/*
 * Pairs the malloc behind host buffers with the free in bbk_free, so a host need not share the
 * library's allocator.
 */
#include "capi/host_memory.h"

#include <cstdlib>
#include <cstring>

#include "bbkconv/bbk.h"

namespace bbkconv {

uint8_t* CopyToHostBuffer(const uint8_t* data, size_t size) {
  // Here size + 1 would wrap to 0.
  if (size == SIZE_MAX) return nullptr;
  auto* buffer = static_cast<uint8_t*>(std::malloc(size + 1));
  if (buffer == nullptr) return nullptr;
  if (size != 0) std::memcpy(buffer, data, size);
  buffer[size] = 0;
  return buffer;
}

}  // namespace bbkconv

extern "C" BBK_API void bbk_free(void* memory) { std::free(memory); }
