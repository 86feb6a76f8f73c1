/*
 * Compresses and decodes gzip members through zlib, in two styles. GzipCompress and GzipExtract
 * leave the wrapper to zlib and return a plain success flag, with the byte count passed back
 * through capacity. InspectGzipMember and GzipDecodePrefix handle the wrapper here: SkipGzipHeader
 * finds the deflate data, a raw Inflater decodes it while a CRC-32 is kept of the output, and
 * CheckTrailer compares the totals. That order lets them say what is wrong with a member and at
 * which offset.
 */
#include "container/gzip_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

#include "platform/le_coding.h"

namespace bbkconv {
namespace {

constexpr int kGzipWindowBits = 31;  // 15-bit window, gzip wrapper
constexpr int kRawWindowBits = -15;  // 15-bit window, no wrapper
constexpr int kMemoryLevel = 8;

constexpr uint8_t kGzipMagic[2] = {0x1F, 0x8B};
constexpr uint8_t kDeflateMethod = 8;
constexpr uint8_t kFlagHeaderCrc = 0x02;
constexpr uint8_t kFlagExtra = 0x04;
constexpr uint8_t kFlagName = 0x08;
constexpr uint8_t kFlagComment = 0x10;
constexpr uint8_t kReservedFlags = 0xE0;
constexpr uint32_t kMethodOffset = 2;
constexpr uint32_t kFlagsOffset = 3;
constexpr uint32_t kFixedHeaderLength = 10;
constexpr uint32_t kTrailerLength = 8;
constexpr uint32_t kLengthWordOffset = 4;  // within the trailer

// Ends the compressor on every path.
class Deflater {
 public:
  explicit Deflater(int level) {
    init_result_ = deflateInit2(&stream_, level, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                                Z_DEFAULT_STRATEGY);
    initialised_ = init_result_ == Z_OK;
  }
  ~Deflater() {
    if (initialised_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool initialised() const { return initialised_; }
  bool out_of_memory() const { return init_result_ == Z_MEM_ERROR; }
  z_stream* stream() { return &stream_; }
  // Clearing the flag first keeps the destructor from ending the stream a second time. deflateEnd
  // reports an error if the stream is ended before it is finished, so this belongs after
  // Z_STREAM_END.
  bool End() {
    initialised_ = false;
    return deflateEnd(&stream_) == Z_OK;
  }

 private:
  z_stream stream_{};
  int init_result_ = Z_OK;
  bool initialised_ = false;
};

// Ends the decompressor on every path.
class Inflater {
 public:
  explicit Inflater(int window_bits = kGzipWindowBits) {
    init_result_ = inflateInit2(&stream_, window_bits);
    initialised_ = init_result_ == Z_OK;
  }
  ~Inflater() {
    if (initialised_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool initialised() const { return initialised_; }
  bool out_of_memory() const { return init_result_ == Z_MEM_ERROR; }
  z_stream* stream() { return &stream_; }
  // Unlike deflateEnd, inflateEnd also returns Z_OK in the middle of a stream, which GzipExtract
  // relies on when it stops at a full output.
  bool End() {
    initialised_ = false;
    return inflateEnd(&stream_) == Z_OK;
  }

 private:
  z_stream stream_{};
  int init_result_ = Z_OK;
  bool initialised_ = false;
};

GzipInspection Found(GzipFinding finding, uint64_t offset, const char* reason) {
  GzipInspection inspection;
  inspection.finding = finding;
  inspection.offset = offset;
  inspection.reason = reason;
  return inspection;
}

GzipInspection CutShort(uint32_t length) {
  return Found(GzipFinding::kCutShort, length, "the member is cut short");
}

// The result is always false, so a caller can record the problem and leave in one statement.
bool Fail(const GzipInspection& found, GzipInspection* problem) {
  *problem = found;
  return false;
}

// Steps over the header as zlib's gzip decoder reads it. True with
// *header_length set, or false with *problem set.
bool SkipGzipHeader(const uint8_t* input, uint32_t length, uint32_t* header_length,
                    GzipInspection* problem) {
  for (uint32_t i = 0; i < sizeof(kGzipMagic); ++i) {
    // The length is tested before the byte is read. A lone 0x1F is therefore cut short, while a
    // wrong first byte is a bad header however short the input is.
    if (i == length) return Fail(CutShort(length), problem);
    if (input[i] != kGzipMagic[i]) {
      return Fail(Found(GzipFinding::kBadHeader, i, "incorrect header check"), problem);
    }
  }
  if (length < kFixedHeaderLength) return Fail(CutShort(length), problem);
  if (input[kMethodOffset] != kDeflateMethod) {
    *problem = Found(GzipFinding::kBadHeader, kMethodOffset, "unknown compression method");
    return false;
  }
  const uint8_t flags = input[kFlagsOffset];
  if ((flags & kReservedFlags) != 0) {
    *problem = Found(GzipFinding::kBadHeader, kFlagsOffset, "unknown header flags set");
    return false;
  }
  // The position is 64 bits wide so that adding 2 near the top of the 32-bit length range cannot
  // wrap and pass the checks below.
  uint64_t position = kFixedHeaderLength;
  if ((flags & kFlagExtra) != 0) {
    if (position + 2 > length) return Fail(CutShort(length), problem);
    // The field's length is little-endian and excludes its own two bytes: 0x04 0x01 means 260,
    // moving the position from 10 to 272. That may lie past the input, which the later checks
    // catch before anything is read there.
    position += 2 + (input[position] | (input[position + 1] << 8));
  }
  // The name comes before the comment in the header, so the order of this list matters: each
  // search starts where the previous text ended.
  for (const uint8_t text_flag : {kFlagName, kFlagComment}) {
    if ((flags & text_flag) == 0) continue;
    if (position >= length) return Fail(CutShort(length), problem);
    const void* nul = std::memchr(input + position, 0, length - position);
    if (nul == nullptr) return Fail(CutShort(length), problem);
    // The next field starts after the NUL: a one-letter name at 10 has its NUL at 11 and leaves
    // the position at 12.
    position = static_cast<uint64_t>(static_cast<const uint8_t*>(nul) - input) + 1;
  }
  if ((flags & kFlagHeaderCrc) != 0) {
    if (position + 2 > length) return Fail(CutShort(length), problem);
    // The stored value is the low 16 bits of the CRC-32 over all header bytes before it, optional
    // fields included.
    const uint32_t expected = crc32(0, input, static_cast<uInt>(position)) & 0xFFFFu;
    if ((input[position] | (input[position + 1] << 8)) != static_cast<int>(expected)) {
      *problem = Found(GzipFinding::kBadHeader, position, "header crc mismatch");
      return false;
    }
    position += 2;
  }
  // This catches an extra field that runs past the end when no later flag has tested the position.
  // A position equal to length passes, and the decoder then finds no data.
  if (position > length) return Fail(CutShort(length), problem);
  *header_length = static_cast<uint32_t>(position);
  return true;
}

// Inflates the deflate data into output. True at the data's end, with
// *data_length the compressed bytes it took and *crc that of the output.
bool InflateData(const uint8_t* data, uint32_t length, uint32_t base, uint8_t* output,
                 uint32_t capacity, uint32_t* data_length, uLong* crc, GzipInspection* result) {
  // The window is raw because the header has already been stepped over and the trailer is left to
  // CheckTrailer.
  Inflater inflater(kRawWindowBits);
  if (!inflater.initialised()) {
    *result = Found(GzipFinding::kOutOfMemory, 0, "out of memory");
    return false;
  }
  z_stream* stream = inflater.stream();
  stream->next_in = const_cast<Bytef*>(data);
  stream->avail_in = length;
  stream->next_out = output;
  stream->avail_out = capacity;
  // Once the output is full, a few bytes of room show whether the member
  // holds more.
  uint8_t beyond[64];
  bool full = false;
  for (;;) {
    // The switch to the spare room happens once. A member that fits exactly still needs it, since
    // zlib may have to be called again to reach Z_STREAM_END without producing a byte. With
    // capacity 0 it happens on the first pass.
    if (stream->avail_out == 0 && !full) {
      full = true;
      stream->next_out = beyond;
      stream->avail_out = sizeof(beyond);
    }
    Bytef* before = stream->next_out;
    const int code = inflate(stream, Z_NO_FLUSH);
    const uInt produced = static_cast<uInt>(stream->next_out - before);
    // This test precedes the checksum, so surplus bytes never enter the CRC.
    if (full && produced > 0) {
      result->finding = GzipFinding::kLongerThanOutput;
      result->offset = base + stream->total_in;
      result->reason = "the member decodes to more bytes than expected";
      break;
    }
    *crc = crc32(*crc, before, produced);
    if (code == Z_STREAM_END) {
      *data_length = static_cast<uint32_t>(stream->total_in);
      result->decoded_length = static_cast<uint32_t>(stream->total_out);
      return true;
    }
    // Z_OK with input left, or with the output just filled, means there may be more to do. Z_OK
    // with no input and room to spare means the data ended early.
    if (code == Z_OK && (stream->avail_in != 0 || stream->avail_out == 0)) continue;
    if (code == Z_OK || code == Z_BUF_ERROR) {
      *result = CutShort(base + length);
    } else if (code == Z_MEM_ERROR) {
      *result = Found(GzipFinding::kOutOfMemory, 0, "out of memory");
    } else {
      // total_in counts the bytes taken, so the last one taken is one less: with base 10 and 5
      // bytes taken, the offset is 14. The test for 0 keeps the subtraction from wrapping.
      const uint64_t taken = stream->total_in;
      *result = Found(GzipFinding::kBadData, base + (taken > 0 ? taken - 1 : 0),
                      stream->msg != nullptr ? stream->msg : "invalid deflate data");
    }
    break;
  }
  // Once full, total_out also counts what went into the spare room: for capacity 100 and 64
  // surplus bytes it is 164, but 100 is reported.
  result->decoded_length = static_cast<uint32_t>(full ? capacity : stream->total_out);
  return false;
}

// Checks the trailer that follows the deflate data at offset trailer,
// against the CRC-32 and count of the decoded bytes.
GzipInspection CheckTrailer(const uint8_t* input, uint32_t length, uint32_t trailer, uLong crc,
                            uint32_t decoded_length) {
  GzipInspection result;
  // The deflate data ends within the input, so trailer is at most length and the subtraction
  // cannot wrap. Bytes after the trailer are no error; the offset set on success shows where the
  // member ends.
  if (length - trailer < kTrailerLength) {
    result = CutShort(length);
  } else if (DecodeFixed32(input + trailer) != static_cast<uint32_t>(crc)) {
    result = Found(GzipFinding::kChecksumMismatch, trailer, "incorrect data check");
  } else if (DecodeFixed32(input + trailer + kLengthWordOffset) != decoded_length) {
    result =
        Found(GzipFinding::kLengthMismatch, trailer + kLengthWordOffset, "incorrect length check");
  } else {
    result.offset = trailer + kTrailerLength;
  }
  result.decoded_length = decoded_length;
  return result;
}

// The first step of a prefix's output, which then doubles: a damaged
// member's declared size is never trusted for an allocation.
constexpr size_t kFirstPrefixOutput = 64 * 1024;

// Grows *output toward max_output. False for want of memory.
bool GrowOutput(uint32_t max_output, std::vector<uint8_t>* output) {
  // With max_output 200000 the sizes run 65536, 131072, 200000; with 1000 the first step is
  // already 1000. The caller asks only while the output is below max_output, so each call makes
  // room.
  const size_t grown =
      std::min<size_t>(max_output, std::max(kFirstPrefixOutput, output->size() * 2));
  try {
    output->resize(grown);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

static_assert(kDefaultCompressionLevel == Z_DEFAULT_COMPRESSION, "zlib's default level");

bool GzipCompress(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t* capacity,
                  bool* out_of_memory) {
  return GzipCompressAtLevel(input, length, kDefaultCompressionLevel, output, capacity,
                             out_of_memory);
}

bool GzipCompressAtLevel(const uint8_t* input, uint32_t length, int level, uint8_t* output,
                         uint32_t* capacity, bool* out_of_memory) {
  // The flag is cleared before the arguments are checked, so no early return leaves a stale value
  // in it.
  if (out_of_memory != nullptr) *out_of_memory = false;
  if (input == nullptr || length == 0 || output == nullptr || capacity == nullptr) return false;
  Deflater deflater(level);
  if (!deflater.initialised()) {
    // The deflate state is zlib's only allocation: deflate() itself takes none.
    if (out_of_memory != nullptr) *out_of_memory = deflater.out_of_memory();
    return false;
  }
  z_stream* stream = deflater.stream();
  stream->next_in = const_cast<Bytef*>(input);
  stream->avail_in = length;
  stream->next_out = output;
  stream->avail_out = *capacity;

  // Consumed input may still be held inside zlib, so leaving this loop does not mean it has been
  // written out. Input left over means the output filled up first, which is a failure.
  while (stream->avail_in != 0 && stream->total_out < *capacity) {
    if (deflate(stream, Z_NO_FLUSH) != Z_OK) return false;
  }
  if (stream->avail_in != 0) return false;

  for (;;) {
    // Z_OK here means that more output is pending. If no room is left, the next call returns
    // Z_BUF_ERROR and the function fails instead of looping.
    const int result = deflate(stream, Z_FINISH);
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) return false;
  }
  const uLong produced = stream->total_out;
  // The stream is ended before capacity is set, so on every failure the caller's value stays as it
  // was.
  if (!deflater.End()) return false;
  *capacity = static_cast<uint32_t>(produced);
  return true;
}

bool GzipExtract(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t* capacity,
                 bool* out_of_memory) {
  if (out_of_memory != nullptr) *out_of_memory = false;
  // Null input is accepted with length 0: the loop below does not run, and the call succeeds with
  // 0 bytes.
  if ((input == nullptr && length != 0) || output == nullptr || capacity == nullptr) return false;
  Inflater inflater;
  if (!inflater.initialised()) {
    if (out_of_memory != nullptr) *out_of_memory = inflater.out_of_memory();
    return false;
  }
  z_stream* stream = inflater.stream();
  stream->next_in = const_cast<Bytef*>(input);
  stream->avail_in = length;
  stream->next_out = output;
  stream->avail_out = *capacity;

  // A full output or used-up input ends the loop just as the member's end does, so success alone
  // does not show that the trailer was reached and checked. InspectGzipMember tells those cases
  // apart.
  while (stream->total_out < *capacity && stream->avail_in != 0) {
    const int result = inflate(stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) {
      // inflate() takes its window on the first output.
      if (out_of_memory != nullptr) *out_of_memory = result == Z_MEM_ERROR;
      return false;
    }
  }
  const uLong produced = stream->total_out;
  if (!inflater.End()) return false;
  *capacity = static_cast<uint32_t>(produced);
  return true;
}

GzipInspection InspectGzipMember(const uint8_t* input, uint32_t length, uint8_t* output,
                                 uint32_t capacity) {
  GzipInspection result;
  uint32_t header_length = 0;
  if (!SkipGzipHeader(input, length, &header_length, &result)) return result;
  uint32_t data_length = 0;
  uLong crc = crc32(0, nullptr, 0);
  if (!InflateData(input + header_length, length - header_length, header_length, output, capacity,
                   &data_length, &crc, &result)) {
    return result;
  }
  // The header and data lengths add up to the trailer's offset: 10 and 90 place it at 100, and the
  // member ends at 108.
  return CheckTrailer(input, length, header_length + data_length, crc, result.decoded_length);
}

GzipInspection GzipDecodePrefix(const uint8_t* input, uint32_t length, uint32_t max_output,
                                std::vector<uint8_t>* output) {
  // Clearing first means that a bad header or a failed set-up returns with an empty output.
  output->clear();
  GzipInspection result;
  uint32_t header_length = 0;
  if (input == nullptr) return CutShort(0);
  if (!SkipGzipHeader(input, length, &header_length, &result)) return result;
  Inflater inflater(kRawWindowBits);
  if (!inflater.initialised()) return Found(GzipFinding::kOutOfMemory, 0, "out of memory");
  z_stream* stream = inflater.stream();
  stream->next_in = const_cast<Bytef*>(input + header_length);
  stream->avail_in = length - header_length;
  uLong crc = crc32(0, nullptr, 0);
  size_t produced = 0;
  uint8_t beyond[1];  // shows, once max_output bytes are in, whether the member holds more
  for (;;) {
    // With max_output 0 this holds on the first pass, so nothing is allocated and the spare byte
    // alone shows whether the member is empty.
    const bool full = produced == max_output;
    if (!full && produced == output->size() && !GrowOutput(max_output, output)) {
      result = Found(GzipFinding::kOutOfMemory, 0, "out of memory");
      break;
    }
    // The pointer is taken afresh on each pass because growing the vector can move its storage.
    Bytef* next = full ? beyond : output->data() + produced;
    const uInt room = full ? 1 : static_cast<uInt>(output->size() - produced);
    stream->next_out = next;
    stream->avail_out = room;
    const int code = inflate(stream, Z_NO_FLUSH);
    const uInt made = room - stream->avail_out;
    if (full && made > 0) {
      result = Found(GzipFinding::kLongerThanOutput, header_length + stream->total_in,
                     "the member decodes to more bytes than expected");
      break;
    }
    crc = crc32(crc, next, made);
    produced += made;
    // When the input has run out, the next pass makes no progress and gets Z_BUF_ERROR, so a
    // cut-short member ends the loop there.
    if (code == Z_OK) continue;
    if (code == Z_STREAM_END) {
      const uint64_t trailer = header_length + stream->total_in;
      result = CheckTrailer(input, length, static_cast<uint32_t>(trailer), crc,
                            static_cast<uint32_t>(produced));
    } else if (code == Z_BUF_ERROR) {
      result = CutShort(length);
    } else if (code == Z_MEM_ERROR) {
      result = Found(GzipFinding::kOutOfMemory, 0, "out of memory");
    } else {
      const uint64_t taken = stream->total_in;
      result = Found(GzipFinding::kBadData, header_length + (taken > 0 ? taken - 1 : 0),
                     stream->msg != nullptr ? stream->msg : "invalid deflate data");
    }
    break;
  }
  // The vector grows ahead of the data, so the unused tail is dropped: 10 bytes decoded into 65536
  // leave a size of 10. This runs after failures too, which keeps the bytes decoded before the
  // damage.
  output->resize(produced);
  result.decoded_length = static_cast<uint32_t>(produced);
  return result;
}

}  // namespace bbkconv
