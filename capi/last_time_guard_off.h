// LastTimeGuardOff: the last-time guard of the calling thread off for a
// scope. The guard carries over between a thread's legacy calls; what the C
// interface reads depends only on its own arguments, so the guard is off
// while it decodes and as it was afterwards.
#ifndef BBKCONV_CAPI_LAST_TIME_GUARD_OFF_H_
#define BBKCONV_CAPI_LAST_TIME_GUARD_OFF_H_

#include <cstdint>

#include "reading/decoding_state.h"

namespace bbkconv {

class LastTimeGuardOff {
 public:
  LastTimeGuardOff() : guard_(LastTime()), active_(guard_.active) { guard_.active = 0; }
  ~LastTimeGuardOff() { guard_.active = active_; }
  LastTimeGuardOff(const LastTimeGuardOff&) = delete;
  LastTimeGuardOff& operator=(const LastTimeGuardOff&) = delete;

 private:
  LastTimeGuard& guard_;
  int32_t active_;
};

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_LAST_TIME_GUARD_OFF_H_
