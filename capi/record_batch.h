// The records one stream document yields, a vector per legacy record type,
// as the per-document decoders of reading/ fill them.
#ifndef BBKCONV_CAPI_RECORD_BATCH_H_
#define BBKCONV_CAPI_RECORD_BATCH_H_

#include <cstddef>
#include <vector>

#include "bbkconv/alarm_record.h"
#include "bbkconv/bbk.h"
#include "bbkconv/bus_records.h"
#include "bbkconv/bwc_event_record.h"
#include "bbkconv/pinfo_record.h"
#include "bbkconv/status_record.h"

namespace bbkconv {

struct RecordBatch {
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;  // the status stream's or a camera's
  std::vector<TransitBusRecord> transit;
  std::vector<CarBusRecord> car;
  std::vector<ObdRecord> obd;
  std::vector<PinfoRecord> people;
  std::vector<CompactStatusRecord> camera;
  std::vector<BwcEventRecord> events;  // a camera's or the status stream's

  // Empties every vector, keeping its capacity for the next document.
  void Clear() {
    status.clear();
    alarms.clear();
    transit.clear();
    car.clear();
    obd.clear();
    people.clear();
    camera.clear();
    events.clear();
  }

  // The number of records of family (a bbk_record_family_t) in the batch.
  size_t CountOf(int family) const {
    switch (family) {
      case BBK_RECORDS_STATUS: return status.size();
      case BBK_RECORDS_ALARM:
      case BBK_RECORDS_CAMERA_ALARM: return alarms.size();
      case BBK_RECORDS_TRANSIT_BUS: return transit.size();
      case BBK_RECORDS_CAR_BUS: return car.size();
      case BBK_RECORDS_OBD: return obd.size();
      case BBK_RECORDS_PERSONNEL: return people.size();
      case BBK_RECORDS_CAMERA_STATUS: return camera.size();
      case BBK_RECORDS_CAMERA_EVENT:
      case BBK_RECORDS_STATUS_CAMERA_EVENT: return events.size();
      default: return 0;
    }
  }
};

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_RECORD_BATCH_H_
