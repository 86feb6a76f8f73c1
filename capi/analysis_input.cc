#include "capi/analysis_input.h"

#include <memory>
#include <string>
#include <utility>

#include "analytics/analysis.h"
#include "capi/analysis_handle.h"

namespace bbkconv {

CStatus AnalysisInput::Open(const bbk_analysis_options_t* options) {
  std::string problem;
  if (!TakeAnalysisOptions(options, &settings_, &problem) ||
      !ResolveDayZone(settings_, &zone_, &problem)) {
    return CStatus::Error(BBK_EINVAL, problem);
  }
  return CStatus::Ok();
}

void AnalysisInput::AddSample(const bbk_status_t& sample) {
  samples_.push_back(ToAnalysisSample(sample));
  TakeInputNames(sample, &input_names_);
}

CStatus AnalysisInput::Finish(bbk_analysis_t** out) {
  std::vector<AnalysisSample> samples;
  samples.reserve(samples_.size());
  while (!samples_.empty()) {
    samples.push_back(samples_.front());
    samples_.pop_front();  // frees each block as it empties
  }
  std::vector<bbk_alarm_t> alarms = std::move(alarms_);
  alarms_.clear();
  auto handle = std::make_unique<bbk_analysis_t>();
  Analyze(samples.data(), samples.size(), input_names_, alarms.data(), alarms.size(), settings_,
          zone_, &handle->analysis);
  input_names_ = InputNames();
  *out = handle.release();
  return CStatus::Ok();
}

}  // namespace bbkconv
