/*
 * Inflates one gzip member into a buffer a byte larger than the limit and judges it by how many
 * bytes came out. Inflater ties zlib's state to a scope, so each early return releases it.
 */
#include "gzip_member.h"

#include <zlib.h>

#include <limits>
#include <vector>

namespace bbkconv {
namespace tools {
namespace {

// A 15-bit window with the gzip wrapper, and nothing else accepted.
constexpr int kGzipWindowBits = 15 + 16;

class Inflater {
 public:
  Inflater() { initialised_ = inflateInit2(&stream_, kGzipWindowBits) == Z_OK; }
  ~Inflater() {
    if (initialised_) inflateEnd(&stream_);
  }
  // zlib's internal state points back at its z_stream, so a copy would be unusable and would be
  // ended twice.
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool initialised() const { return initialised_; }
  z_stream* stream() { return &stream_; }

 private:
  z_stream stream_{};
  bool initialised_ = false;
};

}  // namespace

MemberCheck CheckGzipMember(const uint8_t* member, size_t length, size_t limit) {
  constexpr size_t kMaxChunk = std::numeric_limits<uInt>::max();
  // zlib counts in uInt; limit must stay below its maximum so that limit + 1 still fits.
  if (length > kMaxChunk || limit >= kMaxChunk) return MemberCheck::kDamaged;
  std::vector<uint8_t> room(limit + 1);
  Inflater inflater;
  if (!inflater.initialised()) return MemberCheck::kDamaged;
  z_stream* stream = inflater.stream();
  stream->next_in = const_cast<Bytef*>(member);
  stream->avail_in = static_cast<uInt>(length);
  stream->next_out = room.data();
  stream->avail_out = static_cast<uInt>(room.size());
  while (stream->total_out < room.size() && stream->avail_in != 0) {
    const int result = inflate(stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) return MemberCheck::kDamaged;
  }
  // With a limit of 100 the buffer holds 101 bytes: total_out of 101 means more, 100 means it
  // fits.
  return stream->total_out > limit ? MemberCheck::kHoldsMore : MemberCheck::kFits;
}

}  // namespace tools
}  // namespace bbkconv
