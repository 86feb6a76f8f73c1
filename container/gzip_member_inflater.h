// GzipMemberInflater: one stream's gzip member decoded a piece at a time,
// with the results GzipExtract gives when it decodes the member whole into
// a buffer of the stream's decoded size.
#ifndef BBKCONV_CONTAINER_GZIP_MEMBER_INFLATER_H_
#define BBKCONV_CONTAINER_GZIP_MEMBER_INFLATER_H_

#include <cstdint>
#include <memory>

namespace bbkconv {

class GzipMemberInflater {
 public:
  // Decodes the member at the start of length bytes of member, at most
  // limit bytes in all. REQUIRES: member holds length bytes and outlives
  // the inflater.
  GzipMemberInflater(const uint8_t* member, uint32_t length, uint32_t limit);
  ~GzipMemberInflater();
  GzipMemberInflater(const GzipMemberInflater&) = delete;
  GzipMemberInflater& operator=(const GzipMemberInflater&) = delete;

  enum class Step {
    kMore,    // *produced bytes (perhaps 0) were decoded; more may follow
    kEnded,   // nothing more: the member ended, limit bytes were decoded or
              // the input ran out, each of which GzipExtract takes as success
    kFailed,  // the member cannot be decoded (GzipExtract fails)
  };

  // Decodes the next bytes into out, which holds room bytes (room > 0).
  // Once kEnded or kFailed, every later call returns the same with
  // *produced 0. The gzip trailer is checked as GzipExtract checks it: when
  // it is reached before limit bytes are decoded.
  Step Read(uint8_t* out, uint32_t room, uint32_t* produced);

  // The bytes decoded so far.
  uint64_t total() const { return total_; }

 private:
  struct State;
  Step Finish(bool ended_well);

  std::unique_ptr<State> state_;
  uint32_t limit_;
  uint64_t total_ = 0;
  Step final_ = Step::kMore;
};

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_GZIP_MEMBER_INFLATER_H_
