/*
 * Works out once whether the ignition is recorded at all, then answers for single samples from
 * their own flag or from the alarms around their key. The constructor turns the alarm spans into
 * two parallel arrays, sorted starts and the running maximum of ends, so that one binary search is
 * enough however the alarms overlap.
 */
#include "analytics/ignition.h"

#include <algorithm>
#include <utility>

#include "analytics/alarm_names.h"

namespace bbkconv {
namespace {

bool IgnitionBitSet(const AnalysisSample& sample) { return sample.ignition_on != 0; }

}  // namespace

IgnitionSource::IgnitionSource(const AnalysisSample* samples, size_t count,
                               const std::vector<AlarmSpan>& alarms) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (const AlarmSpan& alarm : alarms) {
    if (alarm.type == kAccAlarmType || alarm.type == kIgnitionAlarmType) {
      spans.emplace_back(alarm.start_key, alarm.end_key);
    }
  }
  std::sort(spans.begin(), spans.end());
  starts_.reserve(spans.size());
  latest_ends_.reserve(spans.size());
  for (const auto& span : spans) {
    starts_.push_back(span.first);
    // With spans 10-50 and 20-30 the latest ends are 50 and 50, so key 40 lands on the second
    // start and still counts as on.
    latest_ends_.push_back(latest_ends_.empty() ? span.second
                                                : std::max(latest_ends_.back(), span.second));
  }
  known_ = !spans.empty();
  for (size_t i = 0; i < count && !known_; ++i) known_ = IgnitionBitSet(samples[i]);
}

Ignition IgnitionSource::Of(const AnalysisSample& sample, int64_t key) const {
  if (!known_) return Ignition::kUnknown;
  if (IgnitionBitSet(sample)) return Ignition::kOn;
  // Some alarm starting at or before key reaches key exactly when the latest
  // end among them does.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), key);
  if (after == starts_.begin()) return Ignition::kOff;
  const size_t last = static_cast<size_t>(after - starts_.begin()) - 1;
  return latest_ends_[last] >= key ? Ignition::kOn : Ignition::kOff;
}

}  // namespace bbkconv
