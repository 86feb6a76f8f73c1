#include "reading/decoding_state.h"

namespace bbkconv {
namespace {

std::vector<TimeRange>& FilterRanges() {
  static std::vector<TimeRange> ranges;
  return ranges;
}

}  // namespace

int32_t TimeKey(const SYSTEMTIME& time) {
  return time.wHour * 10000 + time.wMinute * 100 + time.wSecond;
}

void SetTimeFilterRanges(const std::vector<TimeRange>& ranges) { FilterRanges() = ranges; }

void SetTimeFilterFromHeader(int32_t st, int32_t et) {
  ClearTimeFilter();
  if (st < et) FilterRanges().push_back(TimeRange{st, et});
}

void ClearTimeFilter() { FilterRanges().clear(); }

size_t TimeFilterSize() { return FilterRanges().size(); }

bool TimeInFilter(int32_t t) {
  const std::vector<TimeRange>& ranges = FilterRanges();
  if (ranges.empty()) return true;
  for (const TimeRange& range : ranges) {
    if (range.start <= t && t <= range.end) return true;
  }
  return false;
}

bool RangeTouchesFilter(int32_t a, int32_t b) {
  const std::vector<TimeRange>& ranges = FilterRanges();
  if (ranges.empty()) return true;
  for (const TimeRange& range : ranges) {
    const bool holds_a = range.start <= a && a <= range.end;
    const bool holds_b = range.start <= b && b <= range.end;
    const bool lies_within = a <= range.start && range.end <= b;
    if (holds_a || holds_b || lies_within) return true;
  }
  return false;
}

bool FilterStartInRange(int32_t a, int32_t b) {
  const std::vector<TimeRange>& ranges = FilterRanges();
  if (ranges.empty()) return true;
  for (const TimeRange& range : ranges) {
    if (a <= range.start && range.start <= b) return true;
  }
  return false;
}

LastTimeGuard& LastTime() {
  static LastTimeGuard guard;
  return guard;
}

std::string& LastCaEntryTime() {
  static std::string last;
  return last;
}

}  // namespace bbkconv
