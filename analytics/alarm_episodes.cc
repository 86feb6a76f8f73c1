/*
 * Turns alarm records into two results: episodes, which merge records of one type that follow each
 * other closely, and counts per day and type. SummarizeAlarms builds the episodes first, because
 * the tallies count them as well as the raw records. Both steps share one NameTable, so equal
 * types point to the same stored string, whose characters live in the caller's deque rather than
 * in the results.
 */
#include "analytics/alarm_episodes.h"

#include <algorithm>
#include <map>
#include <utility>

namespace bbkconv {
namespace {

// True when a status sample lies strictly between the keys from and to.
bool SampleBetween(const Timeline& timeline, int64_t from, int64_t to) {
  // Keys are whole seconds, so keys 10 and 11 have nothing strictly between them; the same test
  // covers equal or reversed keys.
  if (to - from < 2) return false;
  const size_t p = PositionAtOrBefore(timeline, from);
  // When no sample lies at or before from, the first sample of the timeline is the candidate;
  // otherwise it is the one after the position found.
  const size_t next = p == kNoPosition ? 0 : p + 1;
  return next < timeline.size() && timeline[next].key < to;
}

// The name of each type, stored once in names.
class NameTable {
 public:
  NameTable(const InputNames& input_names, std::deque<std::string>* names)
      : input_names_(input_names), names_(names) {}
  const char* Of(int32_t type) {
    auto found = by_type_.find(type);
    if (found != by_type_.end()) return found->second;
    // Appending to a deque leaves its existing strings in place, so pointers handed out earlier
    // stay valid; a vector could move them.
    names_->push_back(AlarmTypeName(type, input_names_));
    const char* name = names_->back().c_str();
    by_type_.emplace(type, name);
    return name;
  }

 private:
  const InputNames& input_names_;
  std::deque<std::string>* names_;
  std::map<int32_t, const char*> by_type_;
};

std::vector<bbk_alarm_episode_t> JoinEpisodes(const std::vector<AlarmSpan>& alarms,
                                              const Timeline& timeline, const Places& places,
                                              int32_t max_join_s, NameTable* names) {
  // Sorting a copy puts each type in one run ordered by start, which lets the loop below join
  // records by looking only at the next one.
  std::vector<AlarmSpan> sorted = alarms;
  std::stable_sort(sorted.begin(), sorted.end(), [](const AlarmSpan& a, const AlarmSpan& b) {
    return a.type != b.type ? a.type < b.type : a.start_key < b.start_key;
  });
  std::vector<bbk_alarm_episode_t> episodes;
  size_t i = 0;
  while (i < sorted.size()) {
    const AlarmSpan& first = sorted[i];
    int64_t end_key = first.end_key;
    int64_t records = 1;
    for (++i; i < sorted.size() && sorted[i].type == first.type; ++i) {
      const AlarmSpan& next = sorted[i];
      // With max_join_s 300, a record ending at 200 joins one starting at 450 only if no sample
      // lies between; one starting at 501 opens a new episode. Overlapping or touching records
      // join without looking at the samples.
      const bool follows =
          next.start_key <= end_key || (next.start_key - end_key <= max_join_s &&
                                        !SampleBetween(timeline, end_key, next.start_key));
      if (!follows) break;
      // A record can lie wholly inside an earlier one, so the end must never move back: 100 to 500
      // followed by 200 to 300 still ends at 500.
      end_key = std::max(end_key, next.end_key);
      ++records;
    }
    bbk_alarm_episode_t episode{};
    episode.type = first.type;
    episode.name = names->Of(first.type);
    episode.start = places.At(first.start_key);
    episode.end = places.At(end_key);
    episode.records = records;
    episodes.push_back(episode);
  }
  // The episodes were built type by type, so they are sorted again by start.
  std::stable_sort(episodes.begin(), episodes.end(),
                   [](const bbk_alarm_episode_t& a, const bbk_alarm_episode_t& b) {
                     if (a.start.time_key_s != b.start.time_key_s) {
                       return a.start.time_key_s < b.start.time_key_s;
                     }
                     return a.type < b.type;
                   });
  return episodes;
}

std::vector<bbk_alarm_tally_t> Tally(const std::vector<AlarmSpan>& alarms,
                                     const std::vector<bbk_alarm_episode_t>& episodes,
                                     const DayList& days, NameTable* names) {
  std::map<std::pair<size_t, int32_t>, bbk_alarm_tally_t> by_day_and_type;
  auto entry = [&](size_t day, int32_t type) -> bbk_alarm_tally_t& {
    // The map creates a zeroed tally on first use and keeps its keys ordered by day, then type,
    // which becomes the order of the result.
    bbk_alarm_tally_t& tally = by_day_and_type[{day, type}];
    tally.day_index = static_cast<int32_t>(day);
    tally.type = type;
    tally.name = names->Of(type);
    return tally;
  };
  for (const AlarmSpan& alarm : alarms) {
    const size_t day = days.IndexOf(alarm.start_key);
    if (day != kNoDay) ++entry(day, alarm.type).count;
  }
  for (const bbk_alarm_episode_t& episode : episodes) {
    // An episode that runs past midnight counts only on its first day, so a later day can have
    // records but no episodes.
    const size_t day = days.IndexOf(episode.start.time_key_s);
    if (day != kNoDay) ++entry(day, episode.type).episodes;
  }
  std::vector<bbk_alarm_tally_t> tallies;
  tallies.reserve(by_day_and_type.size());
  for (const auto& item : by_day_and_type) tallies.push_back(item.second);
  return tallies;
}

}  // namespace

AlarmResults SummarizeAlarms(const std::vector<AlarmSpan>& alarms, const Timeline& timeline,
                             const Places& places, const DayList& days, int32_t max_join_s,
                             const InputNames& input_names, std::deque<std::string>* names) {
  NameTable table(input_names, names);
  AlarmResults results;
  results.episodes = JoinEpisodes(alarms, timeline, places, max_join_s, &table);
  results.tallies = Tally(alarms, results.episodes, days, &table);
  return results;
}

}  // namespace bbkconv
