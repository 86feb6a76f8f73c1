// The track exports: GPX 1.1 and GeoJSON (RFC 7946). Both show the valid
// fixes of the status records as a track split at gaps, and the alarms and
// camera events as points placed at the fix nearest their time. Times are
// written in UTC (recorder time - utc_offset).
#ifndef BBKCONV_TOOLS_TRACK_EXPORT_H_
#define BBKCONV_TOOLS_TRACK_EXPORT_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "day_reader.h"

namespace bbkconv {
namespace tools {

struct TrackExport {
  const DayRecords* day = nullptr;  // REQUIRES: not null
  std::string name;                 // the track's name: the recorder id
  int32_t utc_offset = 0;           // seconds east of UTC of the recorder clock
};

// One track of segments with time, speed (m/s) and course per point;
// alarms and events as waypoints. Returns false on a write error.
bool WriteGpx(const TrackExport& input, FILE* out);

// A FeatureCollection: the track as a LineString, or a MultiLineString when
// it has several segments (segments of a single fix are left out), then one
// Point per alarm and event with its fields as properties. Returns false on
// a write error.
bool WriteGeoJson(const TrackExport& input, FILE* out);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_TRACK_EXPORT_H_
