// The fast stream encoder: one gzip member made by libdeflate, which
// compresses a whole buffer in one call and reaches zlib's ratio in less
// time.
#ifndef BBKCONV_CONTAINER_LIBDEFLATE_DEFLATE_H_
#define BBKCONV_CONTAINER_LIBDEFLATE_DEFLATE_H_

#include <cstdint>

namespace bbkconv {

// The libdeflate level of kDefaultCompressionLevel: level 6 gives days a
// ratio at least zlib's at its default level.
constexpr int kLibdeflateDefaultLevel = 6;

// Compresses length bytes of input (none is allowed) into one gzip member
// in output, which holds *capacity bytes, at level (kDefaultCompressionLevel
// or 0 to 9, as IsCompressionLevel). The caller owns both buffers. On
// success *capacity becomes the number of bytes produced. Fails, leaving
// *capacity unchanged, when the member does not fit the capacity or no
// compressor state can be had; out_of_memory, when given, tells the latter.
// Logs nothing. Any thread.
bool LibdeflateGzipCompress(const uint8_t* input, uint32_t length, int level, uint8_t* output,
                            uint32_t* capacity, bool* out_of_memory = nullptr);

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_LIBDEFLATE_DEFLATE_H_
