// The track that the status records of a day describe: which records are
// valid fixes, where a gap starts a new segment, and the figures info
// reports.
#ifndef BBKCONV_TOOLS_TRACK_H_
#define BBKCONV_TOOLS_TRACK_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bbkconv/status_record.h"

namespace bbkconv {
namespace tools {

// Valid fixes further apart than this, in seconds, lie in different segments.
constexpr int64_t kSegmentGapSeconds = 60;

// A record whose position is valid.
inline bool IsValidFix(const StatusRecord& r) { return r.gpsValid != 0; }

// Latitude and longitude: the second and the first "gps" element.
inline double Latitude(const StatusRecord& r) { return r.gps1; }
inline double Longitude(const StatusRecord& r) { return r.gps0; }

// Metres between two positions on a sphere of the Earth's mean radius.
double DistanceMetres(double lat1, double lon1, double lat2, double lon2);

// For each valid fix in record order, whether it starts a new segment: the
// first fix does, and so does a fix after a record without one or more than
// kSegmentGapSeconds after the previous fix.
std::vector<bool> SegmentStarts(const std::vector<StatusRecord>& records);

struct TrackFigures {
  size_t fixes = 0;
  double distance_m = 0;  // summed between consecutive fixes of a segment
  double max_speed = 0;   // km/h, over valid fixes
  double mean_speed = 0;  // km/h, over valid fixes
  bool has_time = false;  // first and last are set
  SYSTEMTIME first{};     // earliest sample time
  SYSTEMTIME last{};      // latest sample time
};
TrackFigures SummarizeTrack(const std::vector<StatusRecord>& records);

// The figures of SummarizeTrack gathered one record at a time, in record
// order, so that a reader need not hold the day's records.
class TrackSummer {
 public:
  void Add(const StatusRecord& r);
  TrackFigures Figures() const;

 private:
  TrackFigures figures_;
  double speed_sum_ = 0;
  bool gap_ = true;  // the next fix starts a segment
  int64_t previous_time_ = 0;
  double previous_latitude_ = 0;
  double previous_longitude_ = 0;
};

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_TRACK_H_
