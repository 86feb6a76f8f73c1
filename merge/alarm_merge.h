// The day merge's step for alarm records: both sides sorted by start, then
// merged by time with the day's record kept at equal starts.
#ifndef BBKCONV_MERGE_ALARM_MERGE_H_
#define BBKCONV_MERGE_ALARM_MERGE_H_

#include <vector>

#include "bbkconv/alarm_record.h"

namespace bbkconv {

// Sorts *day and *file by calendar key of their start (std::sort: records
// of equal starts end in the order it leaves them), then replaces *day with
// their MergeByTime. Throws std::bad_alloc when memory runs out.
void MergeAlarmsInto(std::vector<AlarmRecord>* day, std::vector<AlarmRecord>* file);

}  // namespace bbkconv

#endif  // BBKCONV_MERGE_ALARM_MERGE_H_
