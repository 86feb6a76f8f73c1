// The process-wide state of the reading side: the time-of-day filter and the
// last-time guard. Created empty when the library loads; not synchronised,
// since the library serves one read call at a time.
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

// Replaces the filter with ranges, in order.
void SetTimeFilterRanges(const std::vector<TimeRange>& ranges);
// Replaces the filter with the single range st..et when st < et, else empties it.
void SetTimeFilterFromHeader(int32_t st, int32_t et);
void ClearTimeFilter();
// The number of ranges in the filter.
size_t TimeFilterSize();

// The filter's predicates; every one is true while the filter is empty. The
// ranges are tried in order and comparisons include both ends.
// True when some range holds t.
bool TimeInFilter(int32_t t);
// True when some range holds a or b, or lies within a..b.
bool RangeTouchesFilter(int32_t a, int32_t b);
// True when some range starts within a..b.
bool FilterStartInRange(int32_t a, int32_t b);

// Empties the filter when it goes out of scope, so that it is empty after a
// read export returns by any path.
class ScopedTimeFilter {
 public:
  ScopedTimeFilter() = default;
  ~ScopedTimeFilter() { ClearTimeFilter(); }
  ScopedTimeFilter(const ScopedTimeFilter&) = delete;
  ScopedTimeFilter& operator=(const ScopedTimeFilter&) = delete;
};

// The last-time guard: while active, a status record whose time key equals
// that of the record admitted before it is dropped. The last key lives on
// from one call to the next.
struct LastTimeGuard {
  int32_t active = 0;
  int32_t last_key = 0;
};
LastTimeGuard& LastTime();

// The greatest ca-entry time text accepted so far; the personnel drivers
// reset it to the empty text before they enumerate.
std::string& LastCaEntryTime();

}  // namespace bbkconv

#endif  // BBKCONV_READING_DECODING_STATE_H_
