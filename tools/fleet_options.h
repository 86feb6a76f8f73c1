// The options the fleet commands share: each threshold of the library's
// analysis (bbk_analysis_options_t), the recorder clock's offset from UTC
// and the zone whose midnights split the days.
#ifndef BBKCONV_TOOLS_FLEET_OPTIONS_H_
#define BBKCONV_TOOLS_FLEET_OPTIONS_H_

#include <string>

#include "bbkconv/bbk_analytics.h"

namespace CLI {
class App;
}  // namespace CLI

namespace bbkconv {
namespace tools {

struct AnalysisFlags {
  bbk_analysis_options_t thresholds = BBK_ANALYSIS_OPTIONS_INIT;
  bool no_clean = false;
  std::string utc_offset = "+00:00";
  std::string time_zone;  // empty: the recorder clock's midnight
};

// Adds --moving-speed, --min-trip-duration, ..., --no-clean, --utc-offset
// and --time-zone to app, bound to *flags. REQUIRES: flags outlives app's
// parse.
void AddAnalysisOptions(CLI::App* app, AnalysisFlags* flags);

// The analysis options the flags give. options->day_time_zone points into
// flags, which must outlive it. False, with *error set to a message for
// the user, when an offset or zone cannot be read or a threshold is out of
// the library's range.
bool MakeAnalysisOptions(const AnalysisFlags& flags, bbk_analysis_options_t* options,
                         std::string* error);

// The text of the footer that explains the options, for the commands'
// --help.
extern const char kAnalysisOptionsHelp[];

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_FLEET_OPTIONS_H_
