// The day merge of merge/day_merge.h with every input read a status record
// at a time: the inputs' records are merged as they are read and handed to
// a sink in merged order, and only the alarm records are kept.
#ifndef BBKCONV_MERGE_STREAMING_DAY_MERGE_H_
#define BBKCONV_MERGE_STREAMING_DAY_MERGE_H_

#include <functional>
#include <string>
#include <vector>

#include "bbkconv/status_record.h"
#include "merge/day_merge.h"

namespace bbkconv {

// Takes the merged status records one at a time, in order; false stops the
// merge (memory ran out, say).
using StatusSink = std::function<bool(const StatusRecord&)>;

enum class StreamedMergeResult {
  kMerged,              // what MergeDayFiles gives: its reports and alarm records in
                        // *out, its status records handed to the sink
  kNeedsWholeDayMerge,  // the result may not be MergeDayFiles': an input is
                        // not in strictly increasing time order, or could
                        // not be read a record at a time, or failed, or
                        // memory ran out. What the sink took is to be
                        // discarded and the merge made with MergeDayFiles.
  kStopped,             // the sink returned false
};

// MergeDayFiles(paths, terid, out) with out->status left empty and its
// records handed to sink instead. Holds, per input merged, its file, a
// window of its decompressed stream and its alarm records. Inputs the merge
// passes over are read to their end first, one at a time.
// The merge of several inputs is MergeDayFiles' when each is in strictly
// increasing calendar-key order: a second then comes from the first input
// that has it. An input that is not ends it with kNeedsWholeDayMerge, as
// does the calling thread's last-time guard being on (MergeDayFiles' reads
// would carry it from one input to the next). REQUIRES: paths is not empty.
// Logs the lines of the file loads; not those of the legacy status read.
// alarms_found, when given, is called once, before the sink takes the first
// record after which the merged day is known to have alarm records.
StreamedMergeResult StreamDayFiles(const std::vector<std::string>& paths, const std::string* terid,
                                   const StatusSink& sink, DayMerge* out,
                                   const std::function<void()>& alarms_found = {});

}  // namespace bbkconv

#endif  // BBKCONV_MERGE_STREAMING_DAY_MERGE_H_
