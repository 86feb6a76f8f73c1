// Places of the analysis's results: a moment with the kept position nearest
// to it.
#ifndef BBKCONV_ANALYTICS_PLACES_H_
#define BBKCONV_ANALYTICS_PLACES_H_

#include <cstdint>

#include "analytics/analysis_sample.h"
#include "analytics/timeline.h"
#include "bbkconv/bbk.h"
#include "bbkconv/bbk_analytics.h"

namespace bbkconv {

class Places {
 public:
  // REQUIRES: samples and timeline outlive the object.
  Places(const AnalysisSample* samples, const Timeline& timeline)
      : samples_(samples), kept_(timeline), timeline_(timeline) {}

  // The place of time_key at the kept position nearest in time to
  // position_key (valid 0 when no position is kept).
  bbk_place_t At(int64_t time_key, int64_t position_key) const;
  bbk_place_t At(int64_t time_key) const { return At(time_key, time_key); }

 private:
  const AnalysisSample* samples_;
  KeptPositions kept_;
  const Timeline& timeline_;
};

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_PLACES_H_
