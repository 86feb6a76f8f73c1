// The library's fleet analysis of the records of one stream as the tool
// read them (the time window applied): trips, stops, alarm episodes and the
// cleaned samples that the track exports draw. The records go to the
// library's analysis builder one at a time, so that the analysis never
// needs the day's records whole.
#ifndef BBKCONV_TOOLS_DAY_ANALYSIS_H_
#define BBKCONV_TOOLS_DAY_ANALYSIS_H_

#include <bbkconv/bbk_analytics.h>

#include <cstdint>
#include <memory>
#include <string>

#include "day_reader.h"

namespace bbkconv {
namespace tools {

struct AnalysisRelease {
  void operator()(bbk_analysis_t* analysis) const { bbk_analysis_free(analysis); }
};
using Analysis = std::unique_ptr<bbk_analysis_t, AnalysisRelease>;

// An analysis with the default thresholds, the recorder clock
// clock_utc_offset_s seconds east of UTC, of the records added in order.
// Only the fields the analysis reads are handed over: time, position,
// speed, course, temperatures, alarm bits and input names; a sample without
// an input's name takes the one of header (a file whose alarms are records
// of their own keeps the names only there), so that alarm episodes carry it.
class DayAnalysis {
 public:
  // REQUIRES: header outlives the object.
  DayAnalysis(const bbk_header_t& header, int32_t clock_utc_offset_s);

  // Failures (out of memory) are kept for Finish.
  void AddSample(const StatusRecord& r);
  void AddAlarm(const AlarmRecord& a);

  // The analysis into *out. False, with *error set, when the library
  // failed at any step.
  bool Finish(Analysis* out, std::string* error);

 private:
  struct BuilderRelease {
    void operator()(bbk_analysis_builder_t* b) const { bbk_analysis_builder_free(b); }
  };

  const bbk_header_t& header_;
  std::unique_ptr<bbk_analysis_builder_t, BuilderRelease> builder_;
  bool failed_ = false;
  bbk_error_t failure_{};
};

// The analysis of the status samples and alarms of day.
bool AnalyzeDay(const DayRecords& day, const bbk_header_t& header, int32_t clock_utc_offset_s,
                Analysis* out, std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_DAY_ANALYSIS_H_
