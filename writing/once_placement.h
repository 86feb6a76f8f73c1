// The once-only placement of a record family in the BBK stream: a family
// with records is pending until the first document that can hold it takes
// it, and done from then on; a family without records never becomes pending.
#ifndef BBKCONV_WRITING_ONCE_PLACEMENT_H_
#define BBKCONV_WRITING_ONCE_PLACEMENT_H_

namespace bbkconv {

class OncePlacement {
 public:
  explicit OncePlacement(bool has_records) : state_(has_records ? kPending : kNone) {}

  // True when the call has records of the family, placed or not.
  bool given() const { return state_ != kNone; }
  // True while the family has records that no document took yet.
  bool pending() const { return state_ == kPending; }

  // True exactly once for a family with records: the caller writes them all.
  bool Take() {
    if (state_ != kPending) return false;
    state_ = kDone;
    return true;
  }

 private:
  enum State { kNone, kPending, kDone };
  State state_;
};

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_ONCE_PLACEMENT_H_
