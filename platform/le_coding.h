// Fixed-width little-endian access to byte buffers, byte by byte, so that no
// access depends on alignment or on the host's byte order.
#ifndef BBKCONV_PLATFORM_LE_CODING_H_
#define BBKCONV_PLATFORM_LE_CODING_H_

#include <cstdint>

namespace bbkconv {

inline void EncodeFixed32(uint8_t* dst, uint32_t value) {
  dst[0] = static_cast<uint8_t>(value);
  dst[1] = static_cast<uint8_t>(value >> 8);
  dst[2] = static_cast<uint8_t>(value >> 16);
  dst[3] = static_cast<uint8_t>(value >> 24);
}

inline void EncodeFixed16(uint8_t* dst, uint16_t value) {
  dst[0] = static_cast<uint8_t>(value);
  dst[1] = static_cast<uint8_t>(value >> 8);
}

inline void EncodeFixed64(uint8_t* dst, uint64_t value) {
  EncodeFixed32(dst, static_cast<uint32_t>(value));
  EncodeFixed32(dst + 4, static_cast<uint32_t>(value >> 32));
}

inline uint32_t DecodeFixed32(const uint8_t* src) {
  return static_cast<uint32_t>(src[0]) | (static_cast<uint32_t>(src[1]) << 8) |
         (static_cast<uint32_t>(src[2]) << 16) | (static_cast<uint32_t>(src[3]) << 24);
}

inline int32_t DecodeFixedInt32(const uint8_t* src) {
  return static_cast<int32_t>(DecodeFixed32(src));
}

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_LE_CODING_H_
