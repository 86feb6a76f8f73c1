// The pace of long enumerations: the enumerating thread pauses after the
// 1,001st element and after every further 1,001st, so that a host thread that
// waits on it gets the processor now and then.
#ifndef BBKCONV_DOCUMENT_ENUMERATION_PACER_H_
#define BBKCONV_DOCUMENT_ENUMERATION_PACER_H_

#include <cstdint>

namespace bbkconv {

class EnumerationPacer {
 public:
  // Frozen: the counter's value at which a pause falls due, so a pause comes
  // every kPauseAt + 1 elements.
  static constexpr uint32_t kPauseAt = 1000;

  // Counts one visited element; true when a pause is due after it.
  bool CountElement() {
    if (count_ >= kPauseAt) {
      count_ = 0;
      return true;
    }
    ++count_;
    return false;
  }

 private:
  uint32_t count_ = 0;
};

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_ENUMERATION_PACER_H_
