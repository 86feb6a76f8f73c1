#include "merge/streaming_day_merge.h"

#include <memory>
#include <new>
#include <utility>

#include "merge/alarm_merge.h"
#include "merge/merge_by_time.h"
#include "reading/decoding_state.h"
#include "reading/status_stream_reader.h"

namespace bbkconv {
namespace {

using Result = StreamedMergeResult;

// One input as the merge reads it: its reader and the record it is at.
struct Input {
  explicit Input(InputReport* report) : report(report) {}

  InputReport* report;
  StatusStreamReader reader;
  StatusRecord record{};
  int64_t key = 0;
  bool at_record = false;
};

// Moves the input to its next record. False when its read could not give
// MergeDayFiles' result: it failed or needs a whole read, or, with
// strictly set, its keys do not increase strictly.
bool Advance(Input* input, bool strictly) {
  const int64_t previous = input->key;
  const bool had_record = input->at_record;
  input->at_record = input->reader.Next(&input->record);
  if (!input->at_record) {
    if (input->reader.end() != StatusStreamReader::End::kWhole) return false;
    input->report->read_problem = input->reader.problem();
    return true;
  }
  input->key = CalendarKey(input->record.time);
  return !(strictly && had_record && input->key <= previous);
}

// Opens the input and moves it to its first record; null as Advance fails.
std::unique_ptr<Input> OpenInput(const std::string& path, InputReport* report) {
  auto input = std::make_unique<Input>(report);
  if (!input->reader.Open(path.c_str())) return nullptr;
  report->terid = input->reader.terid();
  if (!Advance(input.get(), false)) return nullptr;
  return input;
}

// Reads an input the merge passes over to its end, as MergeDayFiles does,
// for its read problem.
bool ReadToEnd(Input* input) {
  while (input->at_record) {
    if (!Advance(input, false)) return false;
  }
  return true;
}

// The earliest record among the inputs, the first input's at equal keys.
Input* Earliest(const std::vector<std::unique_ptr<Input>>& inputs) {
  Input* earliest = nullptr;
  for (const std::unique_ptr<Input>& input : inputs) {
    if (input->at_record && (earliest == nullptr || input->key < earliest->key)) {
      earliest = input.get();
    }
  }
  return earliest;
}

// The records of the merged inputs in MergeByTime's order: one input's
// records as they come; several inputs' each second once, from the first
// input that has it.
bool AnyAlarms(const std::vector<std::unique_ptr<Input>>& merged) {
  for (const std::unique_ptr<Input>& input : merged) {
    if (!input->reader.alarms()->empty()) return true;
  }
  return false;
}

Result MergeRecords(const std::vector<std::unique_ptr<Input>>& merged, const StatusSink& sink,
                    const std::function<void()>& alarms_found) {
  const bool strictly = merged.size() > 1;
  bool alarms_told = false;
  while (Input* earliest = Earliest(merged)) {
    // Every alarm record of a merged input leaves the merged day with some.
    if (!alarms_told && alarms_found && AnyAlarms(merged)) {
      alarms_found();
      alarms_told = true;
    }
    if (!sink(earliest->record)) return Result::kStopped;
    const int64_t key = earliest->key;
    for (const std::unique_ptr<Input>& input : merged) {
      if (input->at_record && input->key == key && !Advance(input.get(), strictly)) {
        return Result::kNeedsWholeDayMerge;
      }
    }
  }
  return Result::kMerged;
}

Result Merge(const std::vector<std::string>& paths, const std::string* terid,
             const StatusSink& sink, const std::function<void()>& alarms_found, DayMerge* out) {
  out->status.clear();
  out->alarms.clear();
  out->inputs.assign(paths.size(), InputReport());
  std::vector<std::unique_ptr<Input>> merged;
  merged.push_back(OpenInput(paths.front(), &out->inputs.front()));
  Input* base = merged.front().get();
  if (base == nullptr) return Result::kNeedsWholeDayMerge;
  const std::string merge_terid = terid != nullptr ? *terid : base->report->terid;
  if (base->report->terid != merge_terid) {
    base->report->verdict = InputVerdict::kOtherTerminal;
    return ReadToEnd(base) ? Result::kMerged : Result::kNeedsWholeDayMerge;
  }
  if (!base->at_record) base->report->verdict = InputVerdict::kNoStatusRecords;
  // The merged day's first record: the earliest first record of the inputs
  // merged so far, the earlier input's at equal keys.
  const Input* day_first = base->at_record ? base : nullptr;
  for (size_t i = 1; i < paths.size(); ++i) {
    std::unique_ptr<Input> input = OpenInput(paths[i], &out->inputs[i]);
    if (input == nullptr) return Result::kNeedsWholeDayMerge;
    InputReport& report = *input->report;
    report.verdict =
        DecideMerge(merge_terid, report, day_first != nullptr ? &day_first->record : nullptr,
                    input->at_record ? &input->record : nullptr);
    if (report.verdict != InputVerdict::kMerged) {
      if (!ReadToEnd(input.get())) return Result::kNeedsWholeDayMerge;
      continue;
    }
    if (input->key < day_first->key) day_first = input.get();
    merged.push_back(std::move(input));
  }
  const Result result = MergeRecords(merged, sink, alarms_found);
  if (result != Result::kMerged) return result;
  std::vector<AlarmRecord> alarms = std::move(*base->reader.alarms());
  for (size_t i = 1; i < merged.size(); ++i) MergeAlarmsInto(&alarms, merged[i]->reader.alarms());
  out->alarms.swap(alarms);
  return Result::kMerged;
}

}  // namespace

StreamedMergeResult StreamDayFiles(const std::vector<std::string>& paths, const std::string* terid,
                                   const StatusSink& sink, DayMerge* out,
                                   const std::function<void()>& alarms_found) {
  if (LastTime().active != 0) return Result::kNeedsWholeDayMerge;
  // The decoders see no time ranges, as in MergeDayFiles' reads.
  DecodeSession session;
  try {
    return Merge(paths, terid, sink, alarms_found, out);
  } catch (const std::bad_alloc&) {
    return Result::kNeedsWholeDayMerge;
  }
}

}  // namespace bbkconv
