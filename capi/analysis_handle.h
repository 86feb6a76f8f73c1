// The analysis handle of the C interface: an Analysis, read-only once made,
// so that threads may share it.
#ifndef BBKCONV_CAPI_ANALYSIS_HANDLE_H_
#define BBKCONV_CAPI_ANALYSIS_HANDLE_H_

#include "analytics/analysis.h"
#include "bbkconv/bbk_analytics.h"

struct bbk_analysis_t {
  bbkconv::Analysis analysis;
};

#endif  // BBKCONV_CAPI_ANALYSIS_HANDLE_H_
