#include "capi/analysis_records.h"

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
  CStatus status = cursor.Open(file, family, nullptr, nullptr);
  if (status.code != BBK_OK) return status;
  while (true) {
    size_t index = 0;
    status = cursor.Next(&index);
    if (status.code == BBK_DONE) return CStatus::Ok();
    if (status.code != BBK_OK) return status;
    CRecord record;
    map((cursor.batch().*records)[index], &record);
    out->push_back(record);
  }
}

}  // namespace

CStatus ReadAnalysisRecords(const BlackBoxFile& file, std::vector<bbk_status_t>* samples,
                            std::vector<bbk_alarm_t>* alarms) {
  CStatus status = ReadFamily(file, BBK_RECORDS_STATUS, &RecordBatch::status, &ToCStatus, samples);
  if (status.code != BBK_OK) return status;
  return ReadFamily(file, BBK_RECORDS_ALARM, &RecordBatch::alarms, &ToCAlarm, alarms);
}

}  // namespace bbkconv
