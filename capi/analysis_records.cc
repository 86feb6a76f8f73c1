#include "capi/analysis_records.h"

#include <algorithm>
#include <cstddef>

#include "capi/event_mapping.h"
#include "capi/record_cursor.h"
#include "capi/status_mapping.h"

namespace bbkconv {
namespace {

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

// One pass over the status stream hands out the samples and the alarms.
CStatus ReadAnalysisRecords(const BlackBoxFile& file, AnalysisInput* input) {
  RecordCursor cursor;
  CStatus status =
      cursor.Open(file, BBK_FAMILY_BIT(BBK_RECORDS_STATUS) | BBK_FAMILY_BIT(BBK_RECORDS_ALARM),
                  nullptr, nullptr);
  if (status.code != BBK_OK) return status;
  for (;;) {
    RecordCursor::Place place;
    status = cursor.Next(&place);
    if (status.code == BBK_DONE) return CStatus::Ok();
    if (status.code != BBK_OK) return status;
    if (place.family == BBK_RECORDS_STATUS) {
      bbk_status_t sample;
      ToCStatus(cursor.batch().status[place.index], &sample);
      NameInputsFromHeader(file, &sample);
      input->AddSample(sample);
    } else {
      bbk_alarm_t alarm;
      ToCAlarm(cursor.batch().alarms[place.index], &alarm);
      input->AddAlarm(alarm);
    }
  }
}

}  // namespace bbkconv
