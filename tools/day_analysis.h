// The library's fleet analysis of the records of one stream as the tool
// read them (the time window applied): trips, stops, alarm episodes and the
// cleaned samples that the track exports draw.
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

// Analyses the status samples and alarms of day with the default
// thresholds, the recorder clock clock_utc_offset_s seconds east of UTC.
// Only the fields the analysis reads are handed over: time, position,
// speed, course, temperatures, alarm bits and input names; a sample without
// an input's name takes the one of header (a file whose alarms are records
// of their own keeps the names only there), so that alarm episodes carry it.
// False, with *error set, when the library fails (out of memory).
bool AnalyzeDay(const DayRecords& day, const bbk_header_t& header, int32_t clock_utc_offset_s,
                Analysis* out, std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_DAY_ANALYSIS_H_
