/*
 * Finds the sample at or before a time key and the kept position nearest to one. Strictly rising
 * keys allow a binary search; from its result, two arrays filled once by KeptPositions lead to the
 * kept neighbour on each side without a scan. They describe the timeline as it was at
 * construction, so it must outlive the object and keep its samples and kept marks.
 */
#include "analytics/timeline.h"

#include <algorithm>

namespace bbkconv {

size_t PositionAtOrBefore(const Timeline& timeline, int64_t key) {
  const auto after = std::upper_bound(timeline.begin(), timeline.end(), key,
                                      [](int64_t k, const TimelineSample& s) { return k < s.key; });
  if (after == timeline.begin()) return kNoPosition;
  return static_cast<size_t>(after - timeline.begin()) - 1;
}

KeptPositions::KeptPositions(const Timeline& timeline)
    : timeline_(timeline),
      at_or_before_(timeline.size(), kNoPosition),
      at_or_after_(timeline.size(), kNoPosition) {
  size_t last = kNoPosition;
  for (size_t p = 0; p < timeline.size(); ++p) {
    if (timeline[p].kept) last = p;
    at_or_before_[p] = last;
  }
  last = kNoPosition;
  // The test comes before the decrement, so the unsigned index covers 0 without wrapping.
  for (size_t p = timeline.size(); p-- > 0;) {
    if (timeline[p].kept) last = p;
    at_or_after_[p] = last;
  }
}

size_t KeptPositions::NearestTo(int64_t key) const {
  if (timeline_.empty()) return kNoPosition;
  const size_t before_position = PositionAtOrBefore(timeline_, key);
  size_t before = kNoPosition;
  size_t after = kNoPosition;
  if (before_position == kNoPosition) {
    after = at_or_after_[0];
  } else {
    before = at_or_before_[before_position];
    if (before_position + 1 < timeline_.size()) after = at_or_after_[before_position + 1];
  }
  if (before == kNoPosition) return after;
  if (after == kNoPosition) return before;
  return key - timeline_[before].key <= timeline_[after].key - key ? before : after;
}

}  // namespace bbkconv
