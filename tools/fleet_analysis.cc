#include "fleet_analysis.h"

#include <memory>

#include "day_reader.h"

namespace bbkconv {
namespace tools {
namespace {

struct AnalysisFree {
  void operator()(bbk_analysis_t* analysis) const { bbk_analysis_free(analysis); }
};
using AnalysisPtr = std::unique_ptr<bbk_analysis_t, AnalysisFree>;

// Every item of one kind, through the library's count and item functions.
template <typename Item>
bool CopyItems(const bbk_analysis_t* analysis, size_t (*count)(const bbk_analysis_t*),
               int (*item)(const bbk_analysis_t*, size_t, Item*, bbk_error_t*),
               std::vector<Item>* out, bbk_error_t* error) {
  out->resize(count(analysis));
  for (size_t i = 0; i < out->size(); ++i) {
    if (item(analysis, i, &(*out)[i], error) != BBK_OK) return false;
  }
  return true;
}

// The tallies and episodes, with their names copied from the analysis.
bool CopyAlarms(const bbk_analysis_t* analysis, FleetDay* out, bbk_error_t* error) {
  std::vector<bbk_alarm_tally_t> tallies;
  std::vector<bbk_alarm_episode_t> episodes;
  if (!CopyItems(analysis, bbk_analysis_alarm_tally_count, bbk_analysis_alarm_tally, &tallies,
                 error) ||
      !CopyItems(analysis, bbk_analysis_alarm_episode_count, bbk_analysis_alarm_episode, &episodes,
                 error)) {
    return false;
  }
  for (const bbk_alarm_tally_t& t : tallies) {
    out->tallies.push_back(
        {t.day_index, t.type, t.name != nullptr ? t.name : "", t.count, t.episodes});
  }
  for (const bbk_alarm_episode_t& e : episodes) {
    out->episodes.push_back({e.type, e.name != nullptr ? e.name : "", e.start, e.end, e.records});
  }
  return true;
}

bool CopyAnalysis(const bbk_analysis_t* analysis, bool with_points, FleetDay* out,
                  bbk_error_t* error) {
  return CopyItems(analysis, bbk_analysis_trip_count, bbk_analysis_trip, &out->trips, error) &&
         CopyItems(analysis, bbk_analysis_stop_count, bbk_analysis_stop, &out->stops, error) &&
         CopyItems(analysis, bbk_analysis_day_count, bbk_analysis_day, &out->days, error) &&
         CopyAlarms(analysis, out, error) &&
         (!with_points ||
          CopyItems(analysis, bbk_analysis_point_count, bbk_analysis_point, &out->points, error));
}

}  // namespace

bool AnalyzeDayFile(const std::string& path, const std::string& name,
                    const bbk_analysis_options_t& options, bool with_points, FleetDay* out,
                    std::string* error) {
  // The tool's own reading names what keeps a file from being read (a
  // directory, the system's reason, what the library found wrong); its
  // handle, the file's one copy, is analysed.
  DayFile file;
  if (!LoadDirectory(path, name, &file, error)) return false;
  bbk_error_t failure;
  bbk_analysis_t* made = nullptr;
  if (bbk_analyze_file(file.handle(), &options, &made, &failure) != BBK_OK) {
    *error = name + ": " + failure.message;
    return false;
  }
  const AnalysisPtr analysis(made);
  *out = FleetDay();
  out->file = name;
  out->terminal_id = file.header().terminal_id;
  out->options = options;
  if (!CopyAnalysis(analysis.get(), with_points, out, &failure)) {
    *error = name + ": " + failure.message;
    return false;
  }
  return true;
}

}  // namespace tools
}  // namespace bbkconv
