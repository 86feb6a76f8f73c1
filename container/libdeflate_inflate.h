// The stream decode of the C interface: libdeflate's whole-buffer inflate,
// which is faster than zlib's, wherever its result is provably zlib's.
#ifndef BBKCONV_CONTAINER_LIBDEFLATE_INFLATE_H_
#define BBKCONV_CONTAINER_LIBDEFLATE_INFLATE_H_

#include <cstdint>

namespace bbkconv {

// As GzipExtract, with the same result, output bytes and *capacity. The
// directory's decoded size is only a hint, so libdeflate is tried only on a
// plain gzip header (no header checksum, no reserved flag) and must decode
// the whole member to exactly *capacity bytes with the trailer's CRC-32 and
// length agreeing; on anything else (another size, a damaged or cut member,
// a libdeflate error or want of memory) the member is decoded again by
// GzipExtract, whose result is returned. Logs nothing.
bool GzipExtractPreferLibdeflate(const uint8_t* input, uint32_t length, uint8_t* output,
                                 uint32_t* capacity, bool* out_of_memory = nullptr);

// The libdeflate attempt alone: true when it decoded the member whole to
// exactly capacity bytes, verified by its trailer. Exposed for the tests
// that compare both paths.
bool LibdeflateExtractExact(const uint8_t* input, uint32_t length, uint8_t* output,
                            uint32_t capacity);

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_LIBDEFLATE_INFLATE_H_
