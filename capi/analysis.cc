// The C functions of bbk_analytics.h over the analyses of analytics/.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analytics/alarm_names.h"
#include "analytics/analysis.h"
#include "analytics/analysis_settings.h"
#include "bbkconv/bbk_analytics.h"
#include "capi/analysis_handle.h"
#include "capi/analysis_input.h"
#include "capi/analysis_records.h"
#include "capi/error.h"
#include "capi/file_handle.h"

namespace bbkconv {
namespace {

// Runs the analysis of the records into a new handle at *out.
CStatus AnalyzeInto(const bbk_status_t* samples, size_t count, const bbk_alarm_t* alarms,
                    size_t alarm_count, const bbk_analysis_options_t* options,
                    bbk_analysis_t** out) {
  AnalysisInput input;
  // The options are judged before a record is copied, so bad ones cost no copying and leave *out
  // untouched.
  const CStatus opened = input.Open(options);
  if (opened.code != BBK_OK) return opened;
  // A count of zero skips its loop, so a null array passed with it is not dereferenced.
  for (size_t i = 0; i < count; ++i) input.AddSample(samples[i]);
  for (size_t i = 0; i < alarm_count; ++i) input.AddAlarm(alarms[i]);
  return input.Finish(out);
}

// Copies item index of items into *out.
template <typename Item>
int CopyItem(const bbk_analysis_t* analysis, const std::vector<Item> Analysis::*items, size_t index,
             Item* out, bbk_error_t* error) {
  if (analysis == nullptr) return ReportNull("analysis", error);
  if (out == nullptr) return ReportNull("out", error);
  // The member pointer picks the list, so this one template serves trips, stops, days, tallies,
  // episodes and points.
  const std::vector<Item>& list = analysis->analysis.*items;
  // Valid indexes run from 0 to size - 1: with 3 items, index 3 is refused as "index 3 is out of
  // range (3 items)", and an empty list refuses index 0 as well.
  if (index >= list.size()) {
    return Report(
        CStatus::Error(BBK_EINVAL, "index " + std::to_string(index) + " is out of range (" +
                                       std::to_string(list.size()) + " items)"),
        error);
  }
  *out = list[index];
  return Report(CStatus::Ok(), error);
}

// Gives the size of one list, with 0 for a null analysis, since there is no error argument to
// report null through. A host's loop up to the count then simply does nothing.
template <typename Item>
size_t CountOf(const bbk_analysis_t* analysis, const std::vector<Item> Analysis::*items) {
  return analysis != nullptr ? (analysis->analysis.*items).size() : 0;
}

}  // namespace
}  // namespace bbkconv

using bbkconv::Analysis;

// Analyzes the records of an opened file in three steps: fill the input from the container, take
// the options, run the analysis. The first step that fails ends the call with its status, and only
// the last one writes *out. The host releases the result with bbk_analysis_free.
extern "C" BBK_API int bbk_analyze_file(const bbk_file_t* file,
                                        const bbk_analysis_options_t* options, bbk_analysis_t** out,
                                        bbk_error_t* error) {
  // Both checks come before the lambda because it dereferences file and lets Finish write through
  // out.
  if (file == nullptr) return bbkconv::ReportNull("file", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    bbkconv::AnalysisInput input;
    // Reading comes before the options, so when both are bad the host gets the error of the read.
    bbkconv::CStatus status = bbkconv::ReadAnalysisRecords(file->container, &input);
    if (status.code != BBK_OK) return status;
    status = input.Open(options);
    if (status.code != BBK_OK) return status;
    return input.Finish(out);
  });
}

// Analyzes records held in the host's own arrays. Null is accepted for an array whose count is
// zero, so a host without alarms passes null and 0, while null with a nonzero count is refused
// before the loops in AnalyzeInto could read through it.
extern "C" BBK_API int bbk_analyze_samples(const bbk_status_t* samples, size_t sample_count,
                                           const bbk_alarm_t* alarms, size_t alarm_count,
                                           const bbk_analysis_options_t* options,
                                           bbk_analysis_t** out, bbk_error_t* error) {
  if (samples == nullptr && sample_count != 0) return bbkconv::ReportNull("samples", error);
  if (alarms == nullptr && alarm_count != 0) return bbkconv::ReportNull("alarms", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    return bbkconv::AnalyzeInto(samples, sample_count, alarms, alarm_count, options, out);
  });
}

// Null is allowed, as delete ignores it. Threads that share the handle must be done with it first.
extern "C" BBK_API void bbk_analysis_free(bbk_analysis_t* analysis) { delete analysis; }

// The count bounds the index of the matching getter below. The lists do not change once the handle
// is made, so a count holds until the handle is freed.
extern "C" BBK_API size_t bbk_analysis_trip_count(const bbk_analysis_t* analysis) {
  return bbkconv::CountOf(analysis, &Analysis::trips);
}
extern "C" BBK_API size_t bbk_analysis_stop_count(const bbk_analysis_t* analysis) {
  return bbkconv::CountOf(analysis, &Analysis::stops);
}
extern "C" BBK_API size_t bbk_analysis_day_count(const bbk_analysis_t* analysis) {
  return bbkconv::CountOf(analysis, &Analysis::days);
}
extern "C" BBK_API size_t bbk_analysis_alarm_tally_count(const bbk_analysis_t* analysis) {
  return bbkconv::CountOf(analysis, &Analysis::tallies);
}
extern "C" BBK_API size_t bbk_analysis_alarm_episode_count(const bbk_analysis_t* analysis) {
  return bbkconv::CountOf(analysis, &Analysis::episodes);
}
extern "C" BBK_API size_t bbk_analysis_point_count(const bbk_analysis_t* analysis) {
  return bbkconv::CountOf(analysis, &Analysis::points);
}

// Like the other getters, this writes *out only on success; after an error the host's struct keeps
// what it held.
extern "C" BBK_API int bbk_analysis_trip(const bbk_analysis_t* analysis, size_t index,
                                         bbk_trip_t* out, bbk_error_t* error) {
  return bbkconv::CopyItem(analysis, &Analysis::trips, index, out, error);
}
extern "C" BBK_API int bbk_analysis_stop(const bbk_analysis_t* analysis, size_t index,
                                         bbk_stop_t* out, bbk_error_t* error) {
  return bbkconv::CopyItem(analysis, &Analysis::stops, index, out, error);
}
extern "C" BBK_API int bbk_analysis_day(const bbk_analysis_t* analysis, size_t index,
                                        bbk_day_summary_t* out, bbk_error_t* error) {
  return bbkconv::CopyItem(analysis, &Analysis::days, index, out, error);
}
extern "C" BBK_API int bbk_analysis_alarm_tally(const bbk_analysis_t* analysis, size_t index,
                                                bbk_alarm_tally_t* out, bbk_error_t* error) {
  return bbkconv::CopyItem(analysis, &Analysis::tallies, index, out, error);
}
extern "C" BBK_API int bbk_analysis_alarm_episode(const bbk_analysis_t* analysis, size_t index,
                                                  bbk_alarm_episode_t* out, bbk_error_t* error) {
  return bbkconv::CopyItem(analysis, &Analysis::episodes, index, out, error);
}
extern "C" BBK_API int bbk_analysis_point(const bbk_analysis_t* analysis, size_t index,
                                          bbk_analysis_point_t* out, bbk_error_t* error) {
  return bbkconv::CopyItem(analysis, &Analysis::points, index, out, error);
}

// Copies the type's name into a buffer of size bytes, cut to fit and ended with a NUL, and returns
// the full length without the NUL. A result of size or more therefore means the name was cut, and
// a call with null and 0 tells the host how much to allocate: the result plus one.
extern "C" BBK_API size_t bbk_alarm_type_name(int32_t type, char* name, size_t size) {
  // A failed allocation must not reach a C host: it writes an empty name.
  try {
    const std::string text = bbkconv::AlarmTypeName(type);
    if (name != nullptr && size > 0) {
      // One byte stays free for the NUL: a 10-byte name in a buffer of 10 copies 9 bytes, in one
      // of 11 all 10. The test for size > 0 keeps size - 1 from wrapping around.
      const size_t n = text.size() < size ? text.size() : size - 1;
      std::memcpy(name, text.data(), n);
      name[n] = '\0';
    }
    return text.size();
  } catch (...) {
    if (name != nullptr && size > 0) name[0] = '\0';
    return 0;
  }
}

// Takes the analysis's clock offset off a time key: with an offset of 7200, key 10000 gives 2800.
// A null analysis counts as offset 0 and returns the key unchanged.
extern "C" BBK_API int64_t bbk_analysis_utc_seconds(const bbk_analysis_t* analysis,
                                                    int64_t time_key_s) {
  const int32_t offset = analysis != nullptr ? analysis->analysis.clock_utc_offset_s : 0;
  return time_key_s - offset;
}
