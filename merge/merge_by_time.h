// Ordering of records by calendar time, and the merge of two time-ordered
// sequences with duplicates dropped.
#ifndef BBKCONV_MERGE_MERGE_BY_TIME_H_
#define BBKCONV_MERGE_MERGE_BY_TIME_H_

#include <cstdint>
#include <vector>

#include "bbkconv/alarm_record.h"
#include "bbkconv/status_record.h"
#include "bbkconv/system_time.h"

namespace bbkconv {

// The calendar key of a time: seconds since the epoch with the time read as
// local standard time (milliseconds ignored, out-of-range fields normalised),
// or -1 for a time outside 1970 to 3000, which sorts before every valid time
// and equals every other such time.
int64_t CalendarKey(const SYSTEMTIME& time);

// True when a and b have the same year, month and day.
bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b);

// The time a record is ordered by: a status record's sample time, an alarm
// record's start.
inline const SYSTEMTIME& RecordTime(const StatusRecord& record) { return record.time; }
inline const SYSTEMTIME& RecordTime(const AlarmRecord& record) { return record.from; }

// Merges two sequences, each in ascending calendar-key order, into *out: at
// equal keys the record of a is kept and that of b dropped. Linear in the
// total length; each key is computed once.
template <typename Record>
void MergeByTime(const std::vector<Record>& a, const std::vector<Record>& b,
                 std::vector<Record>* out) {
  out->clear();
  out->reserve(a.size() + b.size());
  size_t i = 0, j = 0;
  int64_t key_a = i < a.size() ? CalendarKey(RecordTime(a[i])) : 0;
  int64_t key_b = j < b.size() ? CalendarKey(RecordTime(b[j])) : 0;
  while (i < a.size() && j < b.size()) {
    if (key_a <= key_b) {
      out->push_back(a[i]);
      if (key_a == key_b && ++j < b.size()) key_b = CalendarKey(RecordTime(b[j]));
      if (++i < a.size()) key_a = CalendarKey(RecordTime(a[i]));
    } else {
      out->push_back(b[j]);
      if (++j < b.size()) key_b = CalendarKey(RecordTime(b[j]));
    }
  }
  out->insert(out->end(), a.begin() + static_cast<long>(i), a.end());
  out->insert(out->end(), b.begin() + static_cast<long>(j), b.end());
}

}  // namespace bbkconv

#endif  // BBKCONV_MERGE_MERGE_BY_TIME_H_
