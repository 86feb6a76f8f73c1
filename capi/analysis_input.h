// What an analysis is made of, gathered as it arrives: the options, the
// samples in their compact form (a day of them never held as bbk_status_t)
// and the alarms.
#ifndef BBKCONV_CAPI_ANALYSIS_INPUT_H_
#define BBKCONV_CAPI_ANALYSIS_INPUT_H_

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
  // Blocks of kBlockSamples: they grow without copying what they hold, so
  // that adding never needs the day's samples twice, and waste at most one
  // block; Finish lays them out in one array.
  static constexpr size_t kBlockSamples = 4096;
  std::vector<std::vector<AnalysisSample>> blocks_;
  size_t sample_count_ = 0;
  InputNames input_names_;
  std::vector<bbk_alarm_t> alarms_;
};

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_ANALYSIS_INPUT_H_
