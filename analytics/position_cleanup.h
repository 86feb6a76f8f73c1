// The clean-up of the host's samples: which take part at all (strictly
// increasing time keys), which positions count, and the distance driven over
// the positions that count.
#ifndef BBKCONV_ANALYTICS_POSITION_CLEANUP_H_
#define BBKCONV_ANALYTICS_POSITION_CLEANUP_H_

#include <cstddef>
#include <vector>

#include "analytics/analysis_sample.h"
#include "analytics/analysis_settings.h"
#include "analytics/ignition.h"
#include "analytics/timeline.h"
#include "bbkconv/bbk_analytics.h"

namespace bbkconv {

// Fills *points with one point per sample (drop reason, moving, ignition,
// cumulative distance; trip and stop -1) and *timeline with the samples that
// are not dropped whole, in their order. A sample is dropped whole
// (BBK_DROP_DUPLICATE) when its time is no calendar time or its key is not
// above the key of the last sample kept before it. The other drops follow
// bbk_analytics.h's clean-up; a fix whose coordinates are not finite or lie
// outside +-90 / +-180 degrees counts as no fix.
void CleanUpSamples(const AnalysisSample* samples, size_t count, const AnalysisSettings& settings,
                    const IgnitionSource& ignition, std::vector<bbk_analysis_point_t>* points,
                    Timeline* timeline);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_POSITION_CLEANUP_H_
