// What an analysis is made of, gathered as it arrives: the options, the
// samples in their compact form (a day of them never held as bbk_status_t)
// and the alarms.
#ifndef BBKCONV_CAPI_ANALYSIS_INPUT_H_
#define BBKCONV_CAPI_ANALYSIS_INPUT_H_

#include <deque>
#include <vector>

#include "analytics/analysis_sample.h"
#include "analytics/analysis_settings.h"
#include "analytics/zone_rules.h"
#include "bbkconv/bbk_analytics.h"
#include "capi/error.h"

namespace bbkconv {

class AnalysisInput {
 public:
  // Takes options (NULL: the defaults). BBK_EINVAL when they are refused
  // or their zone cannot be loaded.
  CStatus Open(const bbk_analysis_options_t* options);

  // Appends one sample or alarm, in the order of the file. May throw
  // std::bad_alloc, as the boundary expects.
  void AddSample(const bbk_status_t& sample);
  void AddAlarm(const bbk_alarm_t& alarm) { alarms_.push_back(alarm); }

  // Analyses what was added into a new handle at *out, and empties the
  // input. REQUIRES: Open succeeded.
  CStatus Finish(bbk_analysis_t** out);

 private:
  AnalysisSettings settings_;
  ZoneRules zone_;
  // A deque grows without copying what it holds, so that adding never
  // needs the day's samples twice; Finish lays them out in one array.
  std::deque<AnalysisSample> samples_;
  InputNames input_names_;
  std::vector<bbk_alarm_t> alarms_;
};

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_ANALYSIS_INPUT_H_
