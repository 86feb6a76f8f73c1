// The stream codec: one gzip member per stream, with zlib's defaults unless
// a writer asks for another compression level.
#ifndef BBKCONV_CONTAINER_GZIP_CODEC_H_
#define BBKCONV_CONTAINER_GZIP_CODEC_H_

#include <cstdint>
#include <vector>

namespace bbkconv {

// gzip member := header deflate_data trailer
//   header:  1F 8B, method 08, flags, mtime:4, xfl, os, then as the flags say
//            xlen:uint16le extra[xlen], name NUL, comment NUL, hcrc:uint16le
//   trailer: crc32 of the decoded bytes:uint32le, their count mod 2^32:uint32le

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

// What InspectGzipMember found at the start of its input.
enum class GzipFinding {
  kWhole,             // a member whose trailer agrees with its decoded bytes
  kBadHeader,         // not a gzip header: magic, method, flags or header checksum
  kBadData,           // the deflate data cannot be decoded
  kCutShort,          // the input ends inside the member
  kLongerThanOutput,  // the member decodes to more than the output holds
  kChecksumMismatch,  // the trailer's CRC-32 is not that of the decoded bytes
  kLengthMismatch,    // the trailer's length is not that of the decoded bytes
  kOutOfMemory,       // zlib could not allocate its state or window
};

struct GzipInspection {
  GzipFinding finding = GzipFinding::kWhole;
  // kWhole: the member's length, so that input bytes after it show. Else the
  // offset in the input of the byte found wrong: the header byte; for bad
  // data the last byte zlib had taken when it failed; the input's length
  // when cut short; the trailer's CRC or length word; for a longer member
  // the input taken when the output was full; 0 for want of memory.
  uint64_t offset = 0;
  uint32_t decoded_length = 0;  // bytes written to the output
  const char* reason = "";      // static English text; zlib's message for bad data
};

// Decodes the whole gzip member at the start of length bytes of input into
// output, which holds capacity bytes, and checks its header and trailer as
// GzipExtract's decompressor does; unlike GzipExtract it reads on to the
// trailer and says where the member went wrong. The caller owns both buffers.
// Logs nothing.
GzipInspection InspectGzipMember(const uint8_t* input, uint32_t length, uint8_t* output,
                                 uint32_t capacity);

// Decodes the gzip member at the start of length bytes of input as far as
// it can be decoded, for saving what a damaged member still holds: *output
// receives every byte the decompressor produced before the member ended,
// failed or was cut short, at most max_output bytes (a member holding more
// is kLongerThanOutput with max_output bytes kept). The finding and offset
// are InspectGzipMember's, and decoded_length is output->size(). A bad
// header leaves *output empty. Bytes decoded before a kChecksumMismatch or
// kLengthMismatch are kept, although some of them may be wrong. Logs
// nothing; want of memory for the output is kOutOfMemory, with the bytes
// decoded until then.
GzipInspection GzipDecodePrefix(const uint8_t* input, uint32_t length, uint32_t max_output,
                                std::vector<uint8_t>* output);

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_GZIP_CODEC_H_
