/*
 * Cuts a timeline into trips with a state machine that is fed one sample at a time. DetectTrips
 * steps through the positions in ascending order and then finishes once, which reports a trip
 * still open at the end. The machine appends a span at the moment a trip closes, so the spans come
 * out in time order.
 */
#include "analytics/trip_detector.h"

#include <cstdint>

namespace bbkconv {
namespace {

enum class Motion { kStill, kPendingStart, kMoving, kPendingStop };

class TripMachine {
 public:
  TripMachine(const Timeline& timeline, const AnalysisSettings& settings,
              std::vector<TripSpan>* trips)
      : timeline_(timeline), settings_(settings), trips_(trips) {}

  void Step(size_t p) {
    const TimelineSample& s = timeline_[p];
    // This runs before the motion test, so neither a trip nor a pending start carries over the
    // gap; the sample after it starts from kStill.
    if (p > 0 && s.key - timeline_[p - 1].key >= settings_.max_gap_s) {
      if (TripOpen()) Close(last_moving_, false);
      state_ = Motion::kStill;
    }
    // An open trip was confirmed at an earlier sample, so p - 1 exists and is not before
    // trip_first_. A trip closed by the gap test above is not closed twice.
    if (s.ignition == Ignition::kOff && TripOpen()) Close(p - 1, false);
    const bool in_motion = InMotion(s);
    switch (state_) {
      case Motion::kStill:
        if (!in_motion) break;
        run_first_ = p;
        state_ = Motion::kPendingStart;
        ConfirmStart(p);
        break;
      case Motion::kPendingStart:
        if (in_motion) {
          ConfirmStart(p);
        } else {
          state_ = Motion::kStill;  // a short flip: the run is forgotten
        }
        break;
      case Motion::kMoving:
        if (in_motion) {
          last_moving_ = p;
        } else {
          still_first_ = p;
          state_ = Motion::kPendingStop;
          ConfirmStop(p);
        }
        break;
      case Motion::kPendingStop:
        if (in_motion) {
          last_moving_ = p;
          state_ = Motion::kMoving;
        } else {
          ConfirmStop(p);
        }
        break;
    }
  }

  void Finish() {
    if (TripOpen()) Close(last_moving_, true);
  }

 private:
  bool TripOpen() const { return state_ == Motion::kMoving || state_ == Motion::kPendingStop; }

  void ConfirmStart(size_t p) {
    const TimelineSample& first = timeline_[run_first_];
    const TimelineSample& s = timeline_[p];
    const bool held = s.key - first.key >= settings_.min_trip_duration_s;
    const bool covered = s.distance_m - first.distance_m >= settings_.min_trip_distance_m;
    if (!held && !covered) return;
    // The trip is dated back to the start of the run, not to the sample that confirmed it.
    trip_first_ = run_first_;
    last_moving_ = p;
    state_ = Motion::kMoving;
  }

  void ConfirmStop(size_t p) {
    // With a minimum of 300 s and a first still sample at key 1000, the first still sample at key
    // 1300 or later closes the trip, which ends before 1000.
    if (timeline_[p].key - timeline_[still_first_].key >= settings_.min_stop_duration_s) {
      Close(last_moving_, false);
    }
  }

  void Close(size_t last, bool truncated) {
    trips_->push_back(TripSpan{trip_first_, last, truncated});
    state_ = Motion::kStill;
  }

  const Timeline& timeline_;
  const AnalysisSettings& settings_;
  std::vector<TripSpan>* trips_;
  Motion state_ = Motion::kStill;
  size_t run_first_ = 0;    // first moving sample of a pending start
  size_t trip_first_ = 0;   // first sample of the open trip
  size_t last_moving_ = 0;  // last moving sample of the open trip
  size_t still_first_ = 0;  // first still sample of a pending stop
};

}  // namespace

std::vector<TripSpan> DetectTrips(const Timeline& timeline, const AnalysisSettings& settings) {
  std::vector<TripSpan> trips;
  TripMachine machine(timeline, settings, &trips);
  for (size_t p = 0; p < timeline.size(); ++p) machine.Step(p);
  machine.Finish();
  return trips;
}

}  // namespace bbkconv
