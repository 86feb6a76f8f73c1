// The analysis builder of bbk_analytics.h: an AnalysisInput that the host
// fills in parts.
#include <memory>

#include "bbkconv/bbk_analytics.h"
#include "capi/analysis_input.h"
#include "capi/error.h"

// Carries one analysis across several calls: open, add as often as needed, finish once, free. The
// records stay in input until finish uses them up.
struct bbk_analysis_builder_t {
  bbkconv::AnalysisInput input;
  // Set by the first finish that gets past its null checks and never cleared; add and finish both
  // refuse from then on.
  bool finished = false;
};

namespace bbkconv {
namespace {

CStatus Finished() { return CStatus::Error(BBK_EINVAL, "the builder is already finished"); }

}  // namespace
}  // namespace bbkconv

extern "C" BBK_API int bbk_analysis_builder_open(const bbk_analysis_options_t* options,
                                                 bbk_analysis_builder_t** out, bbk_error_t* error) {
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    // The unique_ptr owns the builder until its options are accepted, so refused options or an
    // exception free it and *out is not written.
    auto builder = std::make_unique<bbk_analysis_builder_t>();
    const bbkconv::CStatus opened = builder->input.Open(options);
    if (opened.code != BBK_OK) return opened;
    *out = builder.release();
    return bbkconv::CStatus::Ok();
  });
}

// Appends a batch behind the earlier ones, samples and alarms each in the order given, and finish
// analyzes all batches as one run. An empty batch is accepted.
extern "C" BBK_API int bbk_analysis_builder_add(bbk_analysis_builder_t* builder,
                                                const bbk_status_t* samples, size_t sample_count,
                                                const bbk_alarm_t* alarms, size_t alarm_count,
                                                bbk_error_t* error) {
  if (builder == nullptr) return bbkconv::ReportNull("builder", error);
  if (samples == nullptr && sample_count != 0) return bbkconv::ReportNull("samples", error);
  if (alarms == nullptr && alarm_count != 0) return bbkconv::ReportNull("alarms", error);
  return bbkconv::RunAtBoundary(error, [&] {
    if (builder->finished) return bbkconv::Finished();
    for (size_t i = 0; i < sample_count; ++i) builder->input.AddSample(samples[i]);
    for (size_t i = 0; i < alarm_count; ++i) builder->input.AddAlarm(alarms[i]);
    return bbkconv::CStatus::Ok();
  });
}

extern "C" BBK_API int bbk_analysis_builder_finish(bbk_analysis_builder_t* builder,
                                                   bbk_analysis_t** out, bbk_error_t* error) {
  if (builder == nullptr) return bbkconv::ReportNull("builder", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    if (builder->finished) return bbkconv::Finished();
    // Set before the analysis runs, because Finish empties the input as it goes. If it fails
    // midway, a second try is refused rather than run on whatever records are left.
    builder->finished = true;
    return builder->input.Finish(out);
  });
}

// May be called whether or not finish ran, and with null. An analysis already made is a separate
// allocation and outlives the builder.
extern "C" BBK_API void bbk_analysis_builder_free(bbk_analysis_builder_t* builder) {
  delete builder;
}
