/*
 * Hands out an inflater's output in order through one buffer, which is refilled only when every
 * byte in it has been taken. The takers call Fill, copy from begin_ and advance begin_ and
 * position_ together, so a request may span several windows.
 */
#include "reading/decoded_window.h"

#include <algorithm>
#include <cstring>

namespace bbkconv {
namespace {

// Large enough that inflate runs on long pieces, small beside a day's stream.
constexpr size_t kWindowBytes = 64 * 1024;

}  // namespace

DecodedWindow::DecodedWindow(GzipMemberInflater* inflater)
    : inflater_(inflater), window_(kWindowBytes) {}

bool DecodedWindow::Fill() {
  // A read may produce no bytes and still have more to come, hence the loop. Bytes that arrive
  // with the final step are handed out before that step ends the stream.
  while (begin_ == end_) {
    if (step_ != GzipMemberInflater::Step::kMore) return false;
    uint32_t produced = 0;
    step_ = inflater_->Read(window_.data(), static_cast<uint32_t>(window_.size()), &produced);
    begin_ = 0;
    end_ = produced;
  }
  return true;
}

bool DecodedWindow::Take(uint64_t count, std::vector<uint8_t>* out) {
  while (count > 0) {
    if (!Fill()) return false;
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, held()));
    out->insert(out->end(), window_.begin() + static_cast<long>(begin_),
                window_.begin() + static_cast<long>(begin_ + piece));
    begin_ += piece;
    position_ += piece;
    count -= piece;
  }
  return true;
}

bool DecodedWindow::TakeThroughNul(uint64_t max, std::vector<uint8_t>* out) {
  while (max > 0) {
    if (!Fill()) return false;
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(max, held()));
    const uint8_t* from = window_.data() + begin_;
    const void* nul = std::memchr(from, 0, piece);
    // The NUL counts as taken: with "ab" and a NUL at from, the distance is 2 and taken is 3.
    const size_t taken =
        nul == nullptr ? piece : static_cast<size_t>(static_cast<const uint8_t*>(nul) - from) + 1;
    out->insert(out->end(), from, from + taken);
    begin_ += taken;
    position_ += taken;
    max -= taken;
    if (nul != nullptr) return true;
  }
  return false;
}

bool DecodedWindow::TakeByte(uint8_t* byte) {
  if (!Fill()) return false;
  *byte = window_[begin_++];
  ++position_;
  return true;
}

bool DecodedWindow::Drain() {
  do {
    // Discarding the held bytes is what lets Fill decode the next window.
    position_ += held();
    begin_ = end_;
  } while (Fill());
  return step_ == GzipMemberInflater::Step::kEnded;
}

}  // namespace bbkconv
