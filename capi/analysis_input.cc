/*
 * Gathers samples and alarms, then runs one analysis over them. Open turns the options into the
 * settings and day zone that Finish uses, so it has to succeed before Finish; adding records does
 * not depend on it. Finish joins the sample blocks into one array, passes it to Analyze with the
 * alarms, gives the caller the new handle and leaves the input without records.
 */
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
  // A full block is followed by a new one instead of growing, so stored samples are not copied
  // again until Finish. The empty test must come first, as back() needs a block.
  if (blocks_.empty() || blocks_.back().size() == kBlockSamples) {
    blocks_.emplace_back();
    blocks_.back().reserve(kBlockSamples);
  }
  blocks_.back().push_back(ToAnalysisSample(sample));
  ++sample_count_;
  TakeInputNames(sample, &input_names_);
}

CStatus AnalysisInput::Finish(bbk_analysis_t** out) {
  std::vector<AnalysisSample> samples;
  // Reserving the exact total keeps the array from reallocating while the blocks are appended.
  samples.reserve(sample_count_);
  for (std::vector<AnalysisSample>& block : blocks_) {
    samples.insert(samples.end(), block.begin(), block.end());
    std::vector<AnalysisSample>().swap(block);  // freed as soon as copied
  }
  blocks_.clear();
  sample_count_ = 0;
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
