#include "capi/analysis_records.h"

#include <algorithm>
#include <cstddef>

#include "capi/event_mapping.h"
#include "capi/record_cursor.h"
#include "capi/status_mapping.h"

namespace bbkconv {
namespace {

// Appends every record of family, mapped, to *out.
template <typename Legacy, typename CRecord>
CStatus ReadFamily(const BlackBoxFile& file, int family, std::vector<Legacy> RecordBatch::*records,
                   void (*map)(const Legacy&, CRecord*), std::vector<CRecord>* out) {
  RecordCursor cursor;
  CStatus status = cursor.Open(file, BBK_FAMILY_BIT(family), nullptr, nullptr);
  if (status.code != BBK_OK) return status;
  while (true) {
    RecordCursor::Place place;
    status = cursor.Next(&place);
    if (status.code == BBK_DONE) return CStatus::Ok();
    if (status.code != BBK_OK) return status;
    CRecord record;
    map((cursor.batch().*records)[place.index], &record);
    out->push_back(record);
  }
}

// A sample names its inputs only while one is in alarm; the header names
// them for the whole file, so an alarm of an input is named either way.
void NameInputsFromHeader(const BlackBoxFile& file, std::vector<bbk_status_t>* samples) {
  static_assert(std::tuple_size<decltype(file.io)>::value == 9, "nine input names");
  for (bbk_status_t& sample : *samples) {
    for (size_t i = 0; i < file.io.size(); ++i) {
      char* name = sample.input_names[i];
      if (name[0] != '\0' || file.io[i].empty()) continue;
      file.io[i].copy(name, sizeof(sample.input_names[i]) - 1);
      name[std::min(file.io[i].size(), sizeof(sample.input_names[i]) - 1)] = '\0';
    }
  }
}

}  // namespace

CStatus ReadAnalysisRecords(const BlackBoxFile& file, std::vector<bbk_status_t>* samples,
                            std::vector<bbk_alarm_t>* alarms) {
  CStatus status = ReadFamily(file, BBK_RECORDS_STATUS, &RecordBatch::status, &ToCStatus, samples);
  if (status.code != BBK_OK) return status;
  NameInputsFromHeader(file, samples);
  return ReadFamily(file, BBK_RECORDS_ALARM, &RecordBatch::alarms, &ToCAlarm, alarms);
}

}  // namespace bbkconv
