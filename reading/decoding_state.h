// The state the record decoders consult while one read call decodes: the
// time-of-day filter and the last ca-entry time, which belong to the call,
// and the last-time guard, which carries over from one call to the next on
// the same thread. No call ever sees another thread's state.
//
// A time key is hour * 10000 + minute * 100 + second; the date takes no part.
#ifndef BBKCONV_READING_DECODING_STATE_H_
#define BBKCONV_READING_DECODING_STATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "bbkconv/query_types.h"
#include "bbkconv/system_time.h"

namespace bbkconv {

int32_t TimeKey(const SYSTEMTIME& time);

// A list of time-of-day ranges; an empty list admits every key. The ranges
// are tried in order and comparisons include both ends.
class TimeFilter {
 public:
  // Replaces the list with ranges, in order.
  void SetRanges(const std::vector<TimeRange>& ranges) { ranges_ = ranges; }
  // Replaces the list with the single range st..et when st < et, else empties it.
  void SetFromHeader(int32_t st, int32_t et);
  void Clear() { ranges_.clear(); }
  size_t size() const { return ranges_.size(); }

  // True when some range holds t.
  bool Admits(int32_t t) const;
  // True when some range holds a or b, or lies within a..b.
  bool RangeTouches(int32_t a, int32_t b) const;
  // True when some range starts within a..b.
  bool StartInRange(int32_t a, int32_t b) const;

 private:
  std::vector<TimeRange> ranges_;
};

// What belongs to one read call.
struct CallDecodingState {
  TimeFilter filter;
  // The greatest ca-entry time text accepted so far; the personnel drivers
  // reset it to the empty text before they enumerate.
  std::string last_ca_entry_time;
};

// One read call's state, made the calling thread's active state for as long
// as the object lives, so that the decoders below the call consult it. A
// session opened inside another one on the same thread (a host callback
// that reads again) has its own state; the outer one is active again when
// it ends. Outside every session a thread has an idle state of its own.
class DecodeSession {
 public:
  DecodeSession();
  ~DecodeSession();
  DecodeSession(const DecodeSession&) = delete;
  DecodeSession& operator=(const DecodeSession&) = delete;

  TimeFilter& filter() { return state_.filter; }

 private:
  CallDecodingState state_;
  CallDecodingState* previous_;
};

// The calling thread's active state.
CallDecodingState& ActiveDecodingState();

// The active filter, for the exports that fill it and the decoders that
// consult it.
inline TimeFilter& ActiveTimeFilter() { return ActiveDecodingState().filter; }
inline void SetTimeFilterRanges(const std::vector<TimeRange>& ranges) {
  ActiveTimeFilter().SetRanges(ranges);
}
inline void SetTimeFilterFromHeader(int32_t st, int32_t et) {
  ActiveTimeFilter().SetFromHeader(st, et);
}
inline void ClearTimeFilter() { ActiveTimeFilter().Clear(); }
inline size_t TimeFilterSize() { return ActiveTimeFilter().size(); }
inline bool TimeInFilter(int32_t t) { return ActiveTimeFilter().Admits(t); }
inline bool RangeTouchesFilter(int32_t a, int32_t b) {
  return ActiveTimeFilter().RangeTouches(a, b);
}
inline bool FilterStartInRange(int32_t a, int32_t b) {
  return ActiveTimeFilter().StartInRange(a, b);
}
inline std::string& LastCaEntryTime() { return ActiveDecodingState().last_ca_entry_time; }

// The last-time guard: while active, a status record whose time key equals
// that of the record admitted before it is dropped. It belongs to the
// calling thread and lives on from one call to the next on that thread.
struct LastTimeGuard {
  int32_t active = 0;
  int32_t last_key = 0;
};
LastTimeGuard& LastTime();

}  // namespace bbkconv

#endif  // BBKCONV_READING_DECODING_STATE_H_
