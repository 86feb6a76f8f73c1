#include "merge/day_merge.h"

#include <algorithm>
#include <cstring>

#include "bbkconv/bus_records.h"
#include "bbkconv/pinfo_record.h"
#include "merge/alarm_merge.h"
#include "merge/merge_by_time.h"
#include "platform/export_guard.h"
#include "records/fixed_text.h"

namespace bbkconv {
namespace {

constexpr size_t kSecondsPerDay = 86400;

// What one file contributes.
struct FileRecords {
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
};

// The read runs under the same guard as the legacy read export did: memory
// running out inside it ends that file's read, not the merge.
FileRecords LoadInput(const std::string& path, InputReport* report) {
  FileRecords file;
  file.status.reserve(kSecondsPerDay);
  std::vector<PinfoRecord> people;
  std::vector<ObdRecord> obd;
  const std::vector<TimeRange> no_filter;
  HeaderInfo header;
  std::memset(&header, 0, sizeof(header));
  int32_t progress = 0;
  const uint8_t never_stop = 0;
  StatusStreamOutputs outputs;
  outputs.status = &file.status;
  outputs.progress = &progress;
  outputs.alarms = &file.alarms;
  outputs.obd = &obd;
  bool finished = false;
  GuardExport(false, [&] {
    ReadStatusFileEx(path.c_str(), outputs, &people, &never_stop, &no_filter, &header,
                     &report->read_problem);
    finished = true;
    return true;
  });
  report->out_of_memory = !finished;
  report->terid = std::string(SlotText(header.terminalId));
  return file;
}

const StatusRecord* FirstOf(const FileRecords& records) {
  return records.status.empty() ? nullptr : &records.status.front();
}

void MergeInto(FileRecords* day, FileRecords* file) {
  std::vector<StatusRecord> status;
  status.reserve(std::max(kSecondsPerDay, day->status.size() + file->status.size()));
  MergeByTime(day->status, file->status, &status);
  day->status.swap(status);
  MergeAlarmsInto(&day->alarms, &file->alarms);
}

}  // namespace

// A day or a file without status records has no first record to compare.
InputVerdict DecideMerge(const std::string& terid, const InputReport& report,
                         const StatusRecord* day_first, const StatusRecord* file_first) {
  if (report.terid != terid) return InputVerdict::kOtherTerminal;
  if (day_first == nullptr) return InputVerdict::kNoBaseRecords;
  if (file_first == nullptr) return InputVerdict::kNoStatusRecords;
  if (!SameDay(day_first->time, file_first->time)) return InputVerdict::kOtherDay;
  return InputVerdict::kMerged;
}

void MergeDayFiles(const std::vector<std::string>& paths, const std::string* terid, DayMerge* out) {
  out->inputs.assign(paths.size(), InputReport());
  FileRecords day = LoadInput(paths.front(), &out->inputs.front());
  const std::string merge_terid = terid != nullptr ? *terid : out->inputs.front().terid;
  if (out->inputs.front().terid != merge_terid) {
    out->inputs.front().verdict = InputVerdict::kOtherTerminal;
    return;
  }
  if (day.status.empty()) out->inputs.front().verdict = InputVerdict::kNoStatusRecords;
  for (size_t i = 1; i < paths.size(); ++i) {
    InputReport& report = out->inputs[i];
    FileRecords file = LoadInput(paths[i], &report);
    report.verdict = DecideMerge(merge_terid, report, FirstOf(day), FirstOf(file));
    if (report.verdict == InputVerdict::kMerged) MergeInto(&day, &file);
  }
  // The day's records are handed over with the capacity the copy the merge
  // always gave would have (a day's seconds at least); only when they were
  // read or merged with another one are they copied, so that a host's vector
  // sees the same capacity either way.
  const size_t capacity = std::max(kSecondsPerDay, day.status.size());
  if (day.status.capacity() == capacity) {
    out->status.swap(day.status);
  } else {
    out->status.reserve(capacity);
    out->status.assign(day.status.begin(), day.status.end());
  }
  out->alarms.assign(day.alarms.begin(), day.alarms.end());
}

}  // namespace bbkconv
