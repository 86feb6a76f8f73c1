// MergeJsonFileExBBkStruct: the day merge (merge/day_merge.h) with the
// legacy results. Inputs the merge passes over are passed over silently; the
// merged records reach the host's vectors only at the end.
#include <string>
#include <vector>

#include "bbkconv/merge_export.h"
#include "merge/day_merge.h"
#include "platform/export_guard.h"

namespace bbkconv {
namespace {

constexpr int32_t kMerged = 0;
constexpr int32_t kNoPaths = -1;
constexpr int32_t kOtherTerminal = -2;
constexpr int32_t kOutOfMemory = -3;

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
  DayMerge day;
  MergeDayFiles(paths, &terid, &day);
  if (day.inputs.front().verdict == InputVerdict::kOtherTerminal) return kOtherTerminal;
  records->swap(day.status);
  alarms->swap(day.alarms);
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
