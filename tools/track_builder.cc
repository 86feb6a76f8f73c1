/*
 * Turns an analysis into tracks of plottable points. Samples are first read into AnalysedPoints,
 * whose kept flag decides what may be drawn; they are then grouped either by trip index or into
 * segments split at gaps. Both groupings finish through Close, which drops empty tracks and stamps
 * the start and end times. The same points then go to BuildMarks, so tracks and marks rest on one
 * reading.
 */
#include "track_builder.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <utility>

#include "track.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr double kFullCircle = 360.0;

// A file may hold any double; every export format wants a finite speed
// that is not negative and a course below a full turn.
double SaneSpeed(double kmh) { return std::isfinite(kmh) && kmh > 0 ? kmh : 0; }

double SaneCourse(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  // fmod keeps the sign of its input: 450 gives 90, while -90 stays -90 and becomes 270 on the
  // next line.
  const double turned = std::fmod(degrees, kFullCircle);
  const double course = turned < 0 ? turned + kFullCircle : turned;
  // A tiny negative angle plus 360 can round to exactly 360, which must be written as 0.
  return course < kFullCircle ? course : 0;
}

TrackPoint ToTrackPoint(const bbk_analysis_t* analysis, const bbk_analysis_point_t& p) {
  TrackPoint t;
  t.utc_s = bbk_analysis_utc_seconds(analysis, p.time_key_s);
  t.speed_kmh = SaneSpeed(p.speed_kmh);
  t.course_deg = SaneCourse(p.course_deg);
  t.ignition = p.ignition;
  // An invalid or non-finite reading leaves temperature_c at its default, so readers must test
  // temperature_valid first.
  t.temperature_valid = p.temperature_outside_valid != 0 && std::isfinite(p.temperature_outside_c);
  if (t.temperature_valid) t.temperature_c = p.temperature_outside_c;
  return t;
}

void Close(Track* track, std::vector<Track>* out) {
  if (track->points.empty()) return;
  // The times come from the first and last points as stored, not from a search, so points must
  // already be in time order.
  track->start_utc_s = track->points.front().utc_s;
  track->end_utc_s = track->points.back().utc_s;
  // A moved-from track has unspecified contents; the reset after it lets BuildSegments go on
  // filling the same object.
  out->push_back(std::move(*track));
  *track = Track{};
}

std::vector<Field> TripFigures(const bbk_trip_t& trip) {
  return {NumberField("distance_m", trip.distance_m),
          NumberField("duration_s", static_cast<double>(trip.duration_s)),
          NumberField("idle_s", static_cast<double>(trip.idle_s)),
          NumberField("max_speed_kmh", trip.max_speed_kmh),
          NumberField("avg_speed_kmh", trip.avg_speed_kmh),
          NumberField("truncated", trip.truncated != 0 ? 1 : 0)};
}

void BuildTripTracks(const bbk_analysis_t* analysis, const std::vector<AnalysedPoint>& points,
                     std::vector<Track>* out) {
  const size_t trips = bbk_analysis_trip_count(analysis);
  // One slot per trip lets trip_index address its track directly. Names are given before empty
  // tracks are dropped, so if trip 2 has no kept position the output holds "Trip 1" and "Trip 3".
  std::vector<Track> tracks(trips);
  for (size_t i = 0; i < trips; ++i) {
    tracks[i].name = "Trip " + std::to_string(i + 1);
    tracks[i].is_trip = true;
    bbk_trip_t trip{};
    // A trip whose figures cannot be read is still drawn, with an empty figures list.
    if (bbk_analysis_trip(analysis, i, &trip, nullptr) == BBK_OK) {
      tracks[i].figures = TripFigures(trip);
    }
  }
  for (const AnalysedPoint& p : points) {
    // The negative test comes before the cast, since -1, a sample outside any trip, would turn
    // into a huge size_t.
    if (!p.kept || p.trip_index < 0 || static_cast<size_t>(p.trip_index) >= trips) continue;
    tracks[static_cast<size_t>(p.trip_index)].points.push_back(p.point);
  }
  // A trip whose positions were all dropped has nothing to draw.
  for (Track& track : tracks) Close(&track, out);
}

// A new segment after a sample whose position was dropped (a duplicate
// time is the same moment, so it does not part the track) or a gap.
void BuildSegments(const std::vector<AnalysedPoint>& points, std::vector<Track>* out) {
  Track segment;
  const AnalysedPoint* previous = nullptr;
  const auto close = [&] {
    // Closing an empty segment does nothing and uses up no number, so several breaks in a row are
    // harmless.
    if (segment.points.empty()) return;
    segment.name = "Segment " + std::to_string(out->size() + 1);
    Close(&segment, out);
  };
  for (const AnalysedPoint& p : points) {
    if (!p.kept) {
      // This also parts the track at a sample the clean-up kept but whose position is unusable, as
      // its drop reason is BBK_DROP_NONE.
      if (p.drop_reason != BBK_DROP_DUPLICATE) close();
      continue;
    }
    // previous is the last kept sample, so the gap is measured across skipped duplicates. Kept
    // samples at 0, 60 and 121 seconds make two segments, split before the third.
    if (previous != nullptr && (p.time_key_s - previous->time_key_s > kSegmentGapSeconds ||
                                p.time_key_s < previous->time_key_s)) {
      close();
    }
    segment.points.push_back(p.point);
    previous = &p;
  }
  close();
}

}  // namespace

bool UsablePosition(double latitude_deg, double longitude_deg, Position* at) {
  // This must precede the range test: comparisons with NaN are false, so a NaN would pass it. A
  // rejected position leaves *at unchanged.
  if (!std::isfinite(latitude_deg) || !std::isfinite(longitude_deg)) return false;
  if (std::fabs(latitude_deg) > 90 || std::fabs(longitude_deg) > 180) return false;
  at->latitude_deg = latitude_deg;
  // Both values name the same meridian; using one form keeps longitude below 180, as Position
  // requires.
  at->longitude_deg = longitude_deg == 180 ? -180 : longitude_deg;
  return true;
}

// Negative input counts as zero, and hours do not wrap into days: 3725 gives "1:02:05" and 90000
// gives "25:00:00".
std::string DurationText(int64_t seconds) {
  const int64_t s = seconds < 0 ? 0 : seconds;
  char text[32];
  std::snprintf(text, sizeof(text), "%" PRId64 ":%02d:%02d", s / 3600,
                static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  return text;
}

bool ReadAnalysedPoints(const bbk_analysis_t* analysis, std::vector<AnalysedPoint>* out,
                        std::string* error) {
  const size_t count = bbk_analysis_point_count(analysis);
  out->clear();
  out->reserve(count);
  for (size_t i = 0; i < count; ++i) {
    bbk_analysis_point_t p{};
    bbk_error_t failure{};
    if (bbk_analysis_point(analysis, i, &p, &failure) != BBK_OK) {
      *error = std::string("cannot read the analysis: ") + failure.message;
      return false;
    }
    AnalysedPoint a;
    a.time_key_s = p.time_key_s;
    a.drop_reason = p.drop_reason;
    a.trip_index = p.trip_index;
    a.point = ToTrackPoint(analysis, p);
    // Runs after ToTrackPoint, whose result would otherwise overwrite the position. A sample that
    // is not kept has its position left at 0, 0, so callers must check kept before using it.
    a.kept = p.drop_reason == BBK_DROP_NONE &&
             UsablePosition(p.latitude_deg, p.longitude_deg, &a.point.at);
    out->push_back(a);
  }
  return true;
}

void BuildTracks(const bbk_analysis_t* analysis, const std::vector<AnalysedPoint>& points,
                 TrackMode mode, std::vector<Track>* out) {
  if (mode == TrackMode::kTrips) {
    BuildTripTracks(analysis, points, out);
  } else {
    BuildSegments(points, out);
  }
}

bool BuildTrackDocument(const bbk_analysis_t* analysis, const DayRecords& day,
                        const std::string& name, TrackMode mode, TrackDocument* out,
                        std::string* error) {
  std::vector<AnalysedPoint> points;
  // The read comes before anything is written to *out, so a failure leaves the document as it was.
  // The tracks are appended, so *out should start empty.
  if (!ReadAnalysedPoints(analysis, &points, error)) return false;
  out->name = name;
  BuildTracks(analysis, points, mode, &out->tracks);
  BuildMarks(analysis, day, points, &out->marks);
  return true;
}

}  // namespace tools
}  // namespace bbkconv
