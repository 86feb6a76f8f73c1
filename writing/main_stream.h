// The document of the main stream: {"bson": [document...]} with a status
// document per record whose year is not 0, and the once-only arrays of the
// other record families in the first of them.
//
// bson := leading* status*
//   leading: only when the call has no status records: the BWC-only document
//     when it has BWC events, then the alarm-only document when it has alarm
//     records
//   status: the record's status document, then in the first written one only:
//     "alarms" (all alarm records), "bwcevent" (all events), "obd",
//     then "hkcan" (car records) or else "can" (transit records)
// Without alarm records, each status document of the full layout carries its
// own alarm form instead; the compact layout has none.
#ifndef BBKCONV_WRITING_MAIN_STREAM_H_
#define BBKCONV_WRITING_MAIN_STREAM_H_

#include <vector>

#include "bbkconv/alarm_record.h"
#include "bbkconv/bus_records.h"
#include "bbkconv/bwc_event_record.h"
#include "bbkconv/status_record.h"
#include "records/status_encoder.h"
#include "writing/item_array_document.h"
#include "writing/record_span.h"

namespace bbkconv {

struct MainStreamContent {
  // Exactly one of the two layouts is used: compact_records when compact.
  RecordSpan<StatusRecord> records;
  RecordSpan<CompactStatusRecord> compact_records;
  bool compact = false;
  // The status documents of the full layout; alarm_form applies only when
  // the call has no alarm records.
  StatusEncoding encoding;

  RecordSpan<AlarmRecord> alarms;
  RecordSpan<BwcEventRecord> events;
  // Vehicle-bus records; null or empty means none. Car records win over
  // transit records: only one of "hkcan" and "can" is written.
  const std::vector<ObdRecord>* obd = nullptr;
  const std::vector<CarBusRecord>* car = nullptr;
  const std::vector<TransitBusRecord>* transit = nullptr;
};

// Adds the documents that content describes to stream, stopping once it
// has stopped (oversized, or failed for want of memory).
// REQUIRES: stream is the fresh document of key "bson".
void BuildMainStream(const MainStreamContent& content, ItemArrayDocument* stream);

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_MAIN_STREAM_H_
