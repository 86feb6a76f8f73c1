// Merging the files of one recorder's day into one time-ordered set of
// status and alarm records.
#ifndef BBKCONV_MERGE_EXPORT_H_
#define BBKCONV_MERGE_EXPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "bbkconv/alarm_record.h"
#include "bbkconv/bus_records.h"
#include "bbkconv/export.h"
#include "bbkconv/pinfo_record.h"
#include "bbkconv/query_types.h"
#include "bbkconv/status_record.h"

// Reads the files of paths (the base file first) and merges the status and
// alarm records of those that carry terid and whose first status record lies
// on the base file's first day; others are passed over. Records of the same
// second count as duplicates and the earlier file's record stays. people,
// ranges and obd are emptied and receive nothing; reserved is ignored.
// Results: 0 merged (records and alarms filled); -1 no paths, or a required
// pointer is null (nothing touched); -2 the base file's terminal id is not
// terid (all five vectors emptied); -3 memory ran out (all five emptied,
// "Memory not enough!" logged).
BBKCONV_API int32_t MergeJsonFileExBBkStruct(const std::vector<std::string>* paths,
                                             const std::string* terid,
                                             std::vector<StatusRecord>* records,
                                             std::vector<PinfoRecord>* people,
                                             std::vector<TimeRange>* ranges, int32_t reserved,
                                             std::vector<AlarmRecord>* alarms,
                                             std::vector<ObdRecord>* obd);

#endif  // BBKCONV_MERGE_EXPORT_H_
