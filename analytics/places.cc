/*
 * Joins a requested time with the coordinates of the nearest kept sample, leaving them zero and
 * position_valid 0 when there is none.
 */
#include "analytics/places.h"

#include <cstddef>

namespace bbkconv {

bbk_place_t Places::At(int64_t time_key, int64_t position_key) const {
  bbk_place_t place{};
  place.time_key_s = time_key;
  const size_t p = kept_.NearestTo(position_key);
  if (p == kNoPosition) return place;
  const AnalysisSample& s = samples_[timeline_[p].input];
  place.latitude_deg = s.latitude_deg;
  place.longitude_deg = s.longitude_deg;
  place.position_valid = 1;
  return place;
}

}  // namespace bbkconv
