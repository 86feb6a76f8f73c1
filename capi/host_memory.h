// Memory the library hands to the host, which releases it with bbk_free.
#ifndef BBKCONV_CAPI_HOST_MEMORY_H_
#define BBKCONV_CAPI_HOST_MEMORY_H_

#include <cstddef>
#include <cstdint>

namespace bbkconv {

// A new buffer of size + 1 bytes holding the size bytes at data and a NUL,
// for the host to release with bbk_free; null when it cannot be allocated.
uint8_t* CopyToHostBuffer(const uint8_t* data, size_t size);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_HOST_MEMORY_H_
