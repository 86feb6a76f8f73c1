#include "reading/decoding_state.h"

namespace bbkconv {
namespace {

// Per thread, so that concurrent calls never share a filter or a guard. The
// idle state serves decoders used outside every session (the library's own
// tests, a host's enumeration of its own documents).
thread_local CallDecodingState t_idle_state;
thread_local CallDecodingState* t_active_state = nullptr;
thread_local LastTimeGuard t_last_time;

}  // namespace

int32_t TimeKey(const SYSTEMTIME& time) {
  return time.wHour * 10000 + time.wMinute * 100 + time.wSecond;
}

void TimeFilter::SetFromHeader(int32_t st, int32_t et) {
  ranges_.clear();
  if (st < et) ranges_.push_back(TimeRange{st, et});
}

bool TimeFilter::Admits(int32_t t) const {
  if (ranges_.empty()) return true;
  for (const TimeRange& range : ranges_) {
    if (range.start <= t && t <= range.end) return true;
  }
  return false;
}

bool TimeFilter::RangeTouches(int32_t a, int32_t b) const {
  if (ranges_.empty()) return true;
  for (const TimeRange& range : ranges_) {
    const bool holds_a = range.start <= a && a <= range.end;
    const bool holds_b = range.start <= b && b <= range.end;
    const bool lies_within = a <= range.start && range.end <= b;
    if (holds_a || holds_b || lies_within) return true;
  }
  return false;
}

bool TimeFilter::StartInRange(int32_t a, int32_t b) const {
  if (ranges_.empty()) return true;
  for (const TimeRange& range : ranges_) {
    if (a <= range.start && range.start <= b) return true;
  }
  return false;
}

DecodeSession::DecodeSession() : previous_(t_active_state) { t_active_state = &state_; }

DecodeSession::~DecodeSession() { t_active_state = previous_; }

CallDecodingState& ActiveDecodingState() {
  return t_active_state != nullptr ? *t_active_state : t_idle_state;
}

LastTimeGuard& LastTime() { return t_last_time; }

}  // namespace bbkconv
