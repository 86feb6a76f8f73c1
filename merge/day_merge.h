// The merge of one recorder's day from several black-box files: each file
// read with the core status reader, checked, and merged by time into the
// day of the first file, with what became of every input.
#ifndef BBKCONV_MERGE_DAY_MERGE_H_
#define BBKCONV_MERGE_DAY_MERGE_H_

#include <string>
#include <vector>

#include "bbkconv/alarm_record.h"
#include "bbkconv/status_record.h"
#include "reading/status_file_read.h"

namespace bbkconv {

// What the merge did with an input, in the order it decides.
enum class InputVerdict {
  kMerged,           // merged (the base file: its records are the day's start)
  kOtherTerminal,    // its terminal id is not the merge's
  kNoBaseRecords,    // the day has no status record to compare with (not the base)
  kNoStatusRecords,  // it has no status record (the base one is still kept)
  kOtherDay,         // its first status record is not on the base file's first day
};

struct InputReport {
  // How reading it went; a file that failed contributes what was read of it.
  StatusFileProblem read_problem = StatusFileProblem::kNone;
  bool out_of_memory = false;  // the read ran out of memory
  InputVerdict verdict = InputVerdict::kMerged;
  std::string terid;  // the terminal id its header gave, cut to 23 bytes
};

struct DayMerge {
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
  std::vector<InputReport> inputs;  // one per path, in order
};

// The verdict on a further input whose read gave report, given the merged
// day's first status record and the input's (null: none).
InputVerdict DecideMerge(const std::string& terid, const InputReport& report,
                         const StatusRecord* day_first, const StatusRecord* file_first);

// Reads every path in order (the base file first) as the legacy merge did,
// logging what the status reader logs, and merges the status and alarm
// records of each further file whose verdict is kMerged: records of the
// same second count as duplicates and the earlier file's record stays. An
// input is passed over, never refused; the caller reads the reports. When
// terid is null the base file's own terminal id is the merge's. Stops after
// the base file when its terminal id differs. REQUIRES: paths is not empty.
// Throws std::bad_alloc when memory runs out outside a read.
void MergeDayFiles(const std::vector<std::string>& paths, const std::string* terid, DayMerge* out);

}  // namespace bbkconv

#endif  // BBKCONV_MERGE_DAY_MERGE_H_
