// The marks of the track exports: stops and alarm episodes where the
// analysis places them, camera events at the kept position nearest their
// time (the last at or before it, else the first after it).
#include <algorithm>
#include <utility>

#include "text_escape.h"
#include "time_options.h"
#include "track_builder.h"

namespace bbkconv {
namespace tools {
namespace {

// Converts the analysis's stops and alarm episodes and the day's camera events into Marks.
// BuildMarks appends them kind by kind, each kind in its source order. Stops and alarms take their
// place from the analysis through PlaceOf, while events are placed by time through a PointLocator
// built from the kept track points. An entry that cannot be placed is left out, and time keys
// become UTC seconds through the analysis.
bool PlaceOf(const bbk_place_t& place, Position* at) {
  return place.position_valid != 0 && UsablePosition(place.latitude_deg, place.longitude_deg, at);
}

class PointLocator {
 public:
  explicit PointLocator(const std::vector<AnalysedPoint>& points) {
    for (const AnalysedPoint& p : points) {
      if (p.kept) by_time_.emplace_back(p.time_key_s, p.point.at);
    }
    // Stable, so points with the same key stay in track order, and Near picks the last of them.
    std::stable_sort(by_time_.begin(), by_time_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  bool Near(int64_t key, Position* at) const {
    if (by_time_.empty()) return false;
    // Finds the first entry later than key, so the one before it is the last at or before key.
    // With entries at 100 and 200, key 150 gives 100, key 200 gives 200, and key 50, with nothing
    // before it, gives 100.
    auto after = std::upper_bound(by_time_.begin(), by_time_.end(), key,
                                  [](int64_t k, const auto& entry) { return k < entry.first; });
    *at = after == by_time_.begin() ? after->second : std::prev(after)->second;
    return true;
  }

 private:
  std::vector<std::pair<int64_t, Position>> by_time_;  // sorted by time key
};

void AddStops(const bbk_analysis_t* analysis, std::vector<Mark>* out) {
  for (size_t i = 0; i < bbk_analysis_stop_count(analysis); ++i) {
    bbk_stop_t stop{};
    Mark m;
    // The place is examined only after the stop was read successfully. Only the start has to have
    // a usable position; the end is used just for its time.
    if (bbk_analysis_stop(analysis, i, &stop, nullptr) != BBK_OK || !PlaceOf(stop.start, &m.at)) {
      continue;
    }
    m.kind = MarkKind::kStop;
    // Numbered by index in the analysis, not by marks written: if the second of three stops has no
    // position, the marks are "Stop 1" and "Stop 3".
    m.name = "Stop " + std::to_string(i + 1);
    m.description =
        "stopped " + DurationText(stop.duration_s) + ", idle " + DurationText(stop.idle_s);
    m.start_utc_s = bbk_analysis_utc_seconds(analysis, stop.start.time_key_s);
    m.end_utc_s = bbk_analysis_utc_seconds(analysis, stop.end.time_key_s);
    m.fields = {NumberField("duration_s", static_cast<double>(stop.duration_s)),
                NumberField("idle_s", static_cast<double>(stop.idle_s))};
    // The field is left out when the ignition is unknown, so that it isn't taken for zero seconds
    // on.
    if (stop.ignition_known != 0) {
      m.fields.push_back(NumberField("ignition_on_s", static_cast<double>(stop.ignition_on_s)));
    }
    out->push_back(std::move(m));
  }
}

// The text of the first alarm record the episode joined: the first of its
// type that starts within it.
std::string EpisodeText(const bbk_alarm_episode_t& episode, const DayRecords& day) {
  // Both ends count as within: for an episode from 100 to 160, alarms starting at 100 and at 160
  // match. The first match in the order of day.alarms wins, even if its text is empty.
  for (const AlarmRecord& a : day.alarms) {
    const int64_t start = SecondsSinceEpoch(a.from);
    if (a.type == episode.type && episode.start.time_key_s <= start &&
        start <= episode.end.time_key_s) {
      return std::string(SlotView(a.ainfo));
    }
  }
  return std::string();
}

void AddAlarms(const bbk_analysis_t* analysis, const DayRecords& day, std::vector<Mark>* out) {
  for (size_t i = 0; i < bbk_analysis_alarm_episode_count(analysis); ++i) {
    bbk_alarm_episode_t episode{};
    Mark m;
    if (bbk_analysis_alarm_episode(analysis, i, &episode, nullptr) != BBK_OK ||
        !PlaceOf(episode.start, &m.at)) {
      continue;
    }
    const std::string text = EpisodeText(episode, day);
    m.kind = MarkKind::kAlarm;
    // An episode without a name is called by its number, so type 7 becomes "type 7".
    m.name = episode.name != nullptr ? episode.name : "type " + std::to_string(episode.type);
    // Only the description falls back to the name; the "text" field below keeps the empty text.
    m.description = text.empty() ? m.name : text;
    m.start_utc_s = bbk_analysis_utc_seconds(analysis, episode.start.time_key_s);
    m.end_utc_s = bbk_analysis_utc_seconds(analysis, episode.end.time_key_s);
    m.fields = {NumberField("type", episode.type),
                NumberField("records", static_cast<double>(episode.records)),
                TextField("text", text)};
    out->push_back(std::move(m));
  }
}

void AddEvents(const bbk_analysis_t* analysis, const DayRecords& day, const PointLocator& locator,
               std::vector<Mark>* out) {
  for (const BwcEventRecord& e : day.events) {
    const SYSTEMTIME when = e.time;  // a copy: the event layout is packed
    const int64_t key = SecondsSinceEpoch(when);
    Mark m;
    // Fails only when the track has no kept point at all, and then no event gets a mark. Otherwise
    // an event is placed however far in time the nearest point is.
    if (!locator.Near(key, &m.at)) continue;
    m.kind = MarkKind::kEvent;
    m.name = "event " + std::to_string(e.mtype) + "/" + std::to_string(e.stype);
    m.description = std::string(SlotView(e.kinfo));
    // Equal start and end mark a moment, not a period.
    m.start_utc_s = m.end_utc_s = bbk_analysis_utc_seconds(analysis, key);
    m.fields = {NumberField("mtype", e.mtype),
                NumberField("stype", e.stype),
                NumberField("ctype", e.ctype),
                NumberField("race", e.race),
                TextField("pid", std::string(SlotView(e.pid))),
                TextField("bwcs", std::string(SlotView(e.bwcs))),
                TextField("mdvrs", std::string(SlotView(e.mdvrs))),
                TextField("vehicle", std::string(SlotView(e.vehicle))),
                TextField("did", std::string(SlotView(e.did))),
                TextField("ekey", std::string(SlotView(e.ekey))),
                TextField("text", std::string(SlotView(e.kinfo)))};
    out->push_back(std::move(m));
  }
}

}  // namespace

void BuildMarks(const bbk_analysis_t* analysis, const DayRecords& day,
                const std::vector<AnalysedPoint>& points, std::vector<Mark>* out) {
  AddStops(analysis, out);
  AddAlarms(analysis, day, out);
  // The locator is a temporary that lives until AddEvents returns, so the points are sorted once
  // and each event costs one binary search.
  AddEvents(analysis, day, PointLocator(points), out);
}

}  // namespace tools
}  // namespace bbkconv
