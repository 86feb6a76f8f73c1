// DecodedWindow: a stream's decoded bytes taken in order as its inflater
// produces them, through a window of fixed size, so that a reader holds only
// the bytes it is looking at.
#ifndef BBKCONV_READING_DECODED_WINDOW_H_
#define BBKCONV_READING_DECODED_WINDOW_H_

#include <cstdint>
#include <vector>

#include "container/gzip_member_inflater.h"

namespace bbkconv {

class DecodedWindow {
 public:
  // REQUIRES: inflater outlives the window. Throws std::bad_alloc when the
  // window cannot be had.
  explicit DecodedWindow(GzipMemberInflater* inflater);
  DecodedWindow(const DecodedWindow&) = delete;
  DecodedWindow& operator=(const DecodedWindow&) = delete;

  // Appends the next count bytes to *out. False when the stream ends or
  // fails first; what there was is appended.
  bool Take(uint64_t count, std::vector<uint8_t>* out);
  // Appends the next bytes up to and including the first NUL among the next
  // max bytes. False when there is none or the stream ends or fails first.
  bool TakeThroughNul(uint64_t max, std::vector<uint8_t>* out);
  bool TakeByte(uint8_t* byte);

  // Decodes the rest of the stream. True when the whole stream decoded as
  // GzipExtract would have decoded it (see GzipMemberInflater::kEnded).
  bool Drain();

  // The bytes taken so far.
  uint64_t position() const { return position_; }

 private:
  // Decodes more into the window once it is used up; false at the end.
  bool Fill();
  size_t held() const { return end_ - begin_; }

  GzipMemberInflater* inflater_;
  std::vector<uint8_t> window_;
  size_t begin_ = 0;
  size_t end_ = 0;
  uint64_t position_ = 0;
  GzipMemberInflater::Step step_ = GzipMemberInflater::Step::kMore;
};

}  // namespace bbkconv

#endif  // BBKCONV_READING_DECODED_WINDOW_H_
