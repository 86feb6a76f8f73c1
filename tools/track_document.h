// What the track exports show, in the terms every format shares: the
// tracks (one per trip, or the segments of all fixes), and the marks
// (stops, alarm episodes, camera events) with their named values. Built from
// an analysis of the day; the writers only lay it out.
#ifndef BBKCONV_TOOLS_TRACK_DOCUMENT_H_
#define BBKCONV_TOOLS_TRACK_DOCUMENT_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bbkconv {
namespace tools {

// A place that every format accepts: finite, latitude -90 to 90, longitude
// -180 to below 180.
struct Position {
  double latitude_deg = 0;
  double longitude_deg = 0;
};

struct TrackPoint {
  Position at;
  int64_t utc_s = 0;      // seconds since 1970, UTC
  double speed_kmh = 0;   // finite, not negative
  double course_deg = 0;  // 0 to below 360
  int32_t ignition = -1;  // 1 on, 0 off, -1 unknown
  bool temperature_valid = false;
  double temperature_c = 0;  // the outside temperature, when valid
};

// A named value of a track or mark; is_number tells which member holds it.
struct Field {
  std::string key;  // a plain ASCII name
  bool is_number = false;
  double number = 0;
  std::string text;  // bytes from the file: the writers make them fit
};

inline Field NumberField(const char* key, double value) { return Field{key, true, value, {}}; }
inline Field TextField(const char* key, std::string text) {
  return Field{key, false, 0, std::move(text)};
}

struct Track {
  std::string name;  // "Trip 1", "Segment 1"
  bool is_trip = false;
  int64_t start_utc_s = 0;  // of the first and the last point
  int64_t end_utc_s = 0;
  std::vector<Field> figures;  // a trip's distance, durations, speeds
  std::vector<TrackPoint> points;
};

enum class MarkKind { kStop, kAlarm, kEvent };

struct Mark {
  MarkKind kind = MarkKind::kStop;
  std::string name;         // "Stop 1", an alarm type's name, "event 3/4"
  std::string description;  // one line for readers that show only text
  Position at;
  int64_t start_utc_s = 0;
  int64_t end_utc_s = 0;  // equal to start_utc_s for a moment
  std::vector<Field> fields;
};

struct TrackDocument {
  std::string name;  // the recorder or camera id
  std::vector<Track> tracks;
  std::vector<Mark> marks;  // stops, then alarms, then events, each in time order
};

// The kind's name as the exports write it.
inline const char* MarkKindName(MarkKind kind) {
  switch (kind) {
    case MarkKind::kStop: return "stop";
    case MarkKind::kAlarm: return "alarm";
    case MarkKind::kEvent: return "event";
  }
  return "mark";
}

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_TRACK_DOCUMENT_H_
