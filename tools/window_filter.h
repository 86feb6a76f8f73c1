// The --from/--to window as the cursors' time-of-day filter. Both take a
// record's time key (hour * 10000 + minute * 100 + second, the date left
// out) and include both ends, as the read exports' filter does for the same
// range, so a cursor hands out what a read export keeps.
#ifndef BBKCONV_TOOLS_WINDOW_FILTER_H_
#define BBKCONV_TOOLS_WINDOW_FILTER_H_

#include "bbkconv/bbk.h"
#include "time_options.h"

namespace bbkconv {
namespace tools {

// Sets the filter of *read to window, held in *range; an unset window
// leaves it admitting every record.
// REQUIRES: *range outlives the opening of every cursor given *read (a
// cursor copies its ranges when it opens).
inline void FilterToWindow(const TimeWindow& window, bbk_time_range_t* range,
                           bbk_read_options_t* read) {
  if (!window.set) return;
  *range = bbk_time_range_t{window.range.start, window.range.end};
  read->time_ranges = range;
  read->time_range_count = 1;
}

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_WINDOW_FILTER_H_
