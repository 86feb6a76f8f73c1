// Turns an analysis of a day into the TrackDocument the exports lay out:
// its tracks from the cleaned samples, its marks from the stops, the alarm
// episodes and the camera events.
#ifndef BBKCONV_TOOLS_TRACK_BUILDER_H_
#define BBKCONV_TOOLS_TRACK_BUILDER_H_

#include <bbkconv/bbk_analytics.h>

#include <cstdint>
#include <string>
#include <vector>

#include "day_reader.h"
#include "track_document.h"

namespace bbkconv {
namespace tools {

enum class TrackMode {
  kTrips,      // one track per trip, of the trip's kept positions
  kAllPoints,  // one track per segment of all kept positions, split at gaps
               // (a dropped position, or more than kSegmentGapSeconds)
};

// A sample of the analysis with its position, when it has a usable one.
struct AnalysedPoint {
  int64_t time_key_s = 0;
  bool kept = false;  // the clean-up kept its position and it is usable
  int32_t drop_reason = BBK_DROP_NONE;
  int32_t trip_index = -1;
  TrackPoint point;
};

// Every sample of analysis, in its order. False, with *error set, when the
// library fails.
bool ReadAnalysedPoints(const bbk_analysis_t* analysis, std::vector<AnalysedPoint>* out,
                        std::string* error);

// The tracks of mode over points, into *out.
void BuildTracks(const bbk_analysis_t* analysis, const std::vector<AnalysedPoint>& points,
                 TrackMode mode, std::vector<Track>* out);

// The stops and alarm episodes of analysis (alarm texts from day.alarms),
// then day.events placed at the kept position nearest their time; marks
// without any position are left out.
void BuildMarks(const bbk_analysis_t* analysis, const DayRecords& day,
                const std::vector<AnalysedPoint>& points, std::vector<Mark>* out);

// The whole document, named name. False, with *error set, when the library
// fails.
bool BuildTrackDocument(const bbk_analysis_t* analysis, const DayRecords& day,
                        const std::string& name, TrackMode mode, TrackDocument* out,
                        std::string* error);

// Sets *at to the position when it is usable: finite, latitude within
// -90 to 90 and longitude within -180 to 180 (180 itself written as -180).
bool UsablePosition(double latitude_deg, double longitude_deg, Position* at);

// Seconds as "H:MM:SS".
std::string DurationText(int64_t seconds);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_TRACK_BUILDER_H_
