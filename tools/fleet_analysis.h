// One file's analysis as the fleet commands show it: the library's trips,
// stops, day summaries, alarm tallies and episodes (and, when asked, its
// points), copied out of the analysis so that nothing points into it.
#ifndef BBKCONV_TOOLS_FLEET_ANALYSIS_H_
#define BBKCONV_TOOLS_FLEET_ANALYSIS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "bbkconv/bbk_analytics.h"

namespace bbkconv {
namespace tools {

struct AlarmTally {
  int32_t day_index;
  int32_t type;
  std::string name;
  int64_t count;
  int64_t episodes;
};

struct AlarmEpisode {
  int32_t type;
  std::string name;
  bbk_place_t start;
  bbk_place_t end;
  int64_t records;
};

struct FleetDay {
  std::string file;         // as the user named it
  std::string terminal_id;  // as the header holds it
  bbk_analysis_options_t options;
  std::vector<bbk_trip_t> trips;
  std::vector<bbk_stop_t> stops;
  std::vector<bbk_day_summary_t> days;
  std::vector<AlarmTally> tallies;
  std::vector<AlarmEpisode> episodes;
  std::vector<bbk_analysis_point_t> points;  // only with with_points
};

// Reads the file at path (shown as name) and analyses it with options.
// False, with *error set to a one-line message naming the file, when it is
// not a readable black-box file or the analysis fails.
bool AnalyzeDayFile(const std::string& path, const std::string& name,
                    const bbk_analysis_options_t& options, bool with_points, FleetDay* out,
                    std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_FLEET_ANALYSIS_H_
