// A status record, a camera sample, a camera event or an alarm as the C
// interface's cursors hand it out, back in the legacy layout that the tool's
// figures take, and a legacy status record as the writer takes it.
#ifndef BBKCONV_TOOLS_STATUS_CONVERSION_H_
#define BBKCONV_TOOLS_STATUS_CONVERSION_H_

#include "bbkconv/alarm_record.h"
#include "bbkconv/bbk.h"
#include "bbkconv/bwc_event_record.h"
#include "bbkconv/status_record.h"

namespace bbkconv {
namespace tools {

// The record the legacy read exports return for the same stored sample:
// every field a cursor carries, and zero for the units, which the read
// exports leave zero too.
StatusRecord StatusRecordOf(const bbk_status_t& r);

// The record to hand a writer for a legacy record: every field the legacy
// record carries, its units among them; StatusRecordOf undoes it.
bbk_status_t StatusOf(const StatusRecord& r);

// The record the legacy read exports return for the same stored alarm.
AlarmRecord AlarmRecordOf(const bbk_alarm_t& a);

// A camera sample as the tool holds the camera reads' compact records: a
// StatusRecord with the fields the compact layout has, the rest zero (the
// units too, which the camera read leaves zero).
StatusRecord StatusRecordOfCamera(const bbk_camera_status_t& s);

// The record the camera read returns for the same stored event.
BwcEventRecord BwcEventRecordOf(const bbk_camera_event_t& e);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_STATUS_CONVERSION_H_
