/*
 * Folds one list of alarms into another: both are sorted in place, as MergeByTime needs ascending
 * keys, and the result is built apart because MergeByTime clears its output first.
 */
#include "merge/alarm_merge.h"

#include <algorithm>

#include "merge/merge_by_time.h"

namespace bbkconv {
namespace {

void SortByStart(std::vector<AlarmRecord>* alarms) {
  std::sort(alarms->begin(), alarms->end(), [](const AlarmRecord& a, const AlarmRecord& b) {
    return CalendarKey(a.from) < CalendarKey(b.from);
  });
}

}  // namespace

void MergeAlarmsInto(std::vector<AlarmRecord>* day, std::vector<AlarmRecord>* file) {
  SortByStart(day);
  SortByStart(file);
  std::vector<AlarmRecord> alarms;
  MergeByTime(*day, *file, &alarms);
  day->swap(alarms);
}

}  // namespace bbkconv
