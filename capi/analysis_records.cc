#include "capi/analysis_records.h"

#include <algorithm>
#include <cstddef>

#include "capi/event_mapping.h"
#include "capi/record_cursor.h"
#include "capi/status_mapping.h"

namespace bbkconv {
namespace {

// Hands every record of family, mapped, to add.
template <typename Legacy, typename CRecord, typename Add>
CStatus ReadFamily(const BlackBoxFile& file, int family, std::vector<Legacy> RecordBatch::*records,
                   void (*map)(const Legacy&, CRecord*), const Add& add) {
  RecordCursor cursor;
  CStatus status = cursor.Open(file, family, nullptr, nullptr);
  if (status.code != BBK_OK) return status;
  while (true) {
    size_t index = 0;
    status = cursor.Next(&index);
    if (status.code == BBK_DONE) return CStatus::Ok();
    if (status.code != BBK_OK) return status;
    CRecord record;
    map((cursor.batch().*records)[index], &record);
    add(record);
  }
}

// A sample names its inputs only while one is in alarm; the header names
// them for the whole file, so an alarm of an input is named either way.
void NameInputsFromHeader(const BlackBoxFile& file, bbk_status_t* sample) {
  static_assert(std::tuple_size<decltype(file.io)>::value == 9, "nine input names");
  for (size_t i = 0; i < file.io.size(); ++i) {
    char* name = sample->input_names[i];
    if (name[0] != '\0' || file.io[i].empty()) continue;
    file.io[i].copy(name, sizeof(sample->input_names[i]) - 1);
    name[std::min(file.io[i].size(), sizeof(sample->input_names[i]) - 1)] = '\0';
  }
}

}  // namespace

CStatus ReadAnalysisRecords(const BlackBoxFile& file, AnalysisInput* input) {
  CStatus status = ReadFamily(file, BBK_RECORDS_STATUS, &RecordBatch::status, &ToCStatus,
                              [&](bbk_status_t& sample) {
                                NameInputsFromHeader(file, &sample);
                                input->AddSample(sample);
                              });
  if (status.code != BBK_OK) return status;
  return ReadFamily(file, BBK_RECORDS_ALARM, &RecordBatch::alarms, &ToCAlarm,
                    [&](const bbk_alarm_t& alarm) { input->AddAlarm(alarm); });
}

}  // namespace bbkconv
