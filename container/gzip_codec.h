// The stream codec: one gzip member per stream, with zlib's defaults unless
// a writer asks for another compression level.
#ifndef BBKCONV_CONTAINER_GZIP_CODEC_H_
#define BBKCONV_CONTAINER_GZIP_CODEC_H_

#include <cstdint>

namespace bbkconv {

// Compresses length bytes of input into one gzip member (default level,
// deflate, 15-bit window with the gzip wrapper, memory level 8, default
// strategy) in output, which holds *capacity bytes. The caller owns both
// buffers. On success *capacity becomes the number of bytes produced. Fails,
// leaving *capacity unchanged, for a null input, a length of 0, a member that
// does not fit the capacity, or a compressor error. Logs nothing. When
// out_of_memory is given, it tells whether the failure was zlib's want of
// memory for its state.
bool GzipCompress(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t* capacity,
                  bool* out_of_memory = nullptr);

// The level every legacy writer compresses with: zlib's default (level 6).
constexpr int kDefaultCompressionLevel = -1;
// True for the levels zlib takes: kDefaultCompressionLevel and 0 to 9.
constexpr bool IsCompressionLevel(int level) { return level >= -1 && level <= 9; }

// As GzipCompress at level. REQUIRES: IsCompressionLevel(level).
bool GzipCompressAtLevel(const uint8_t* input, uint32_t length, int level, uint8_t* output,
                         uint32_t* capacity, bool* out_of_memory = nullptr);

// Decompresses the gzip member at the start of length bytes of input into
// output, which holds *capacity bytes; only a gzip-wrapped member is
// accepted. Decoding stops at the member's end, when the output is full, or
// when the input is used up, so a member cut short yields the bytes decoded
// so far, and the trailer's checksum is examined only when the output still
// has room for it to be reached. On success *capacity becomes the number of
// bytes produced. Fails on any decompressor error (corrupt data included),
// leaving *capacity unchanged. Logs nothing. When out_of_memory is given, it
// tells whether the failure was zlib's want of memory for its state or
// window.
bool GzipExtract(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t* capacity,
                 bool* out_of_memory = nullptr);

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_GZIP_CODEC_H_
