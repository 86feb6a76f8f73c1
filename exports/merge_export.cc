// MergeJsonFileExBBkStruct: the files of one recorder's day, read one by one
// and merged by time into working vectors, which reach the host's vectors
// only at the end.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bbkconv/merge_export.h"
#include "bbkconv/read_exports.h"
#include "merge/merge_by_time.h"
#include "platform/export_guard.h"
#include "records/fixed_text.h"

namespace bbkconv {
namespace {

constexpr int32_t kMerged = 0;
constexpr int32_t kNoPaths = -1;
constexpr int32_t kOtherTerminal = -2;
constexpr int32_t kOutOfMemory = -3;
constexpr size_t kSecondsPerDay = 86400;

// What one file contributes.
struct FileRecords {
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
  std::string terid;
};

FileRecords ReadFile(const std::string& path) {
  FileRecords file;
  file.status.reserve(kSecondsPerDay);
  std::vector<PinfoRecord> people;
  std::vector<ObdRecord> obd;
  const std::vector<TimeRange> no_filter;
  HeaderInfo header;
  std::memset(&header, 0, sizeof(header));
  int32_t progress = 0;
  const uint8_t never_stop = 0;
  // A file that cannot be read contributes nothing: the result is not used.
  ConvertJsonFileToBBkStructEx(path.c_str(), &file.status, &progress, &people, &never_stop,
                               &no_filter, &header, &file.alarms, &obd, nullptr, nullptr);
  file.terid = std::string(SlotText(header.terminalId));
  return file;
}

void SortByStart(std::vector<AlarmRecord>* alarms) {
  std::sort(alarms->begin(), alarms->end(), [](const AlarmRecord& a, const AlarmRecord& b) {
    return CalendarKey(a.from) < CalendarKey(b.from);
  });
}

// Merges a further file into the day, unless it belongs elsewhere. A day or
// a file without status records has no first record to compare: the file is
// passed over, alarms included.
void MergeFurtherFile(const std::string& terid, FileRecords&& file, FileRecords* day) {
  if (file.terid != terid) return;
  if (day->status.empty() || file.status.empty()) return;
  if (!SameDay(day->status.front().time, file.status.front().time)) return;
  std::vector<StatusRecord> status;
  status.reserve(std::max(kSecondsPerDay, day->status.size() + file.status.size()));
  MergeByTime(day->status, file.status, &status);
  day->status.swap(status);
  SortByStart(&day->alarms);
  SortByStart(&file.alarms);
  std::vector<AlarmRecord> alarms;
  MergeByTime(day->alarms, file.alarms, &alarms);
  day->alarms.swap(alarms);
}

void EmptyAll(std::vector<StatusRecord>* records, std::vector<PinfoRecord>* people,
              std::vector<TimeRange>* ranges, std::vector<AlarmRecord>* alarms,
              std::vector<ObdRecord>* obd) {
  records->clear();
  people->clear();
  ranges->clear();
  alarms->clear();
  obd->clear();
}

int32_t MergeDay(const std::vector<std::string>& paths, const std::string& terid,
                 std::vector<StatusRecord>* records, std::vector<AlarmRecord>* alarms) {
  FileRecords day = ReadFile(paths.front());
  if (day.terid != terid) return kOtherTerminal;
  for (size_t i = 1; i < paths.size(); ++i) MergeFurtherFile(terid, ReadFile(paths[i]), &day);
  records->reserve(std::max(kSecondsPerDay, day.status.size()));
  records->assign(day.status.begin(), day.status.end());
  alarms->assign(day.alarms.begin(), day.alarms.end());
  return kMerged;
}

}  // namespace
}  // namespace bbkconv

BBKCONV_API int32_t MergeJsonFileExBBkStruct(const std::vector<std::string>* paths,
                                             const std::string* terid,
                                             std::vector<StatusRecord>* records,
                                             std::vector<PinfoRecord>* people,
                                             std::vector<TimeRange>* ranges, int32_t /*reserved*/,
                                             std::vector<AlarmRecord>* alarms,
                                             std::vector<ObdRecord>* obd) {
  if (paths == nullptr || terid == nullptr || records == nullptr || people == nullptr ||
      ranges == nullptr || alarms == nullptr || obd == nullptr || paths->empty()) {
    return bbkconv::kNoPaths;
  }
  bbkconv::EmptyAll(records, people, ranges, alarms, obd);
  const int32_t result = bbkconv::GuardExport(
      bbkconv::kOutOfMemory, [&] { return bbkconv::MergeDay(*paths, *terid, records, alarms); });
  // Memory ran out (the only failure inside, logged by the guard): the host's
  // vectors go back to the empty state they had before the merge began.
  if (result == bbkconv::kOutOfMemory) bbkconv::EmptyAll(records, people, ranges, alarms, obd);
  return result;
}
