#include "container/gzip_member_inflater.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace bbkconv {
namespace {

constexpr int kGzipWindowBits = 31;  // 15-bit window, gzip wrapper

}  // namespace

struct GzipMemberInflater::State {
  z_stream stream{};
  bool initialised = false;
};

GzipMemberInflater::GzipMemberInflater(const uint8_t* member, uint32_t length, uint32_t limit)
    : state_(new (std::nothrow) State), limit_(limit) {
  if (state_ == nullptr) {
    final_ = Step::kFailed;
    return;
  }
  state_->initialised = inflateInit2(&state_->stream, kGzipWindowBits) == Z_OK;
  if (!state_->initialised || (member == nullptr && length != 0)) {
    final_ = Step::kFailed;
    return;
  }
  state_->stream.next_in = const_cast<Bytef*>(member);
  state_->stream.avail_in = length;
}

GzipMemberInflater::~GzipMemberInflater() {
  if (state_ != nullptr && state_->initialised) inflateEnd(&state_->stream);
}

// GzipExtract ends its decompressor before it reports success, and fails
// when that fails.
GzipMemberInflater::Step GzipMemberInflater::Finish(bool ended_well) {
  const bool ended = state_->initialised && inflateEnd(&state_->stream) == Z_OK;
  state_->initialised = false;
  final_ = ended_well && ended ? Step::kEnded : Step::kFailed;
  return final_;
}

GzipMemberInflater::Step GzipMemberInflater::Read(uint8_t* out, uint32_t room, uint32_t* produced) {
  *produced = 0;
  if (final_ != Step::kMore) return final_;
  z_stream& stream = state_->stream;
  // GzipExtract's loop: on while there is room below the limit and input.
  if (total_ >= limit_ || stream.avail_in == 0) return Finish(true);
  const uint32_t left = static_cast<uint32_t>(limit_ - total_);
  stream.next_out = out;
  stream.avail_out = std::min(room, left);
  const uint32_t offered = stream.avail_out;
  const int result = inflate(&stream, Z_NO_FLUSH);
  *produced = offered - stream.avail_out;
  total_ += *produced;
  if (result == Z_OK) return Step::kMore;
  // At the member's end the bytes of this call are handed out, and the end
  // shows on the next call.
  if (result == Z_STREAM_END && Finish(true) == Step::kEnded) return Step::kMore;
  if (final_ == Step::kMore) Finish(false);
  *produced = 0;
  return Step::kFailed;
}

}  // namespace bbkconv
