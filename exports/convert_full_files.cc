// The full writers: every record family at once, and never truncating a file
// that has content: a non-empty output receives each stream by merging.
//
//              status records       families                    default date
//   _BWC       StatusRecord         alarms, events, obd,        "2015-07-09 08:08:08"
//                                   hkcan or can, people
//   _Ex        StatusRecord         alarms, hkcan or can, people "2015-07-09 08:08:08"
//   BWCStruct  CompactStatusRecord  alarms, events              "2017-08-21 08:08:08"
// The two StatusRecord writers write version 1.0.2 when there are people
// records, else 1.1.0, with the vehicle-bus group and, without alarm
// records, each document's derived alarms; _BWC also converts "cspeed". The
// camera writer writes 1.1.0 and tags its stream with the camera's BWC id.
#include <string>
#include <vector>

#include "bbkconv/write_exports.h"
#include "container/black_box_file.h"
#include "platform/export_guard.h"
#include "records/fixed_text.h"
#include "writing/bus_file.h"
#include "writing/record_span.h"
#include "writing/write_road.h"
#include "writing/write_steps.h"

namespace bbkconv {
namespace {

constexpr char kCameraDefaultDate[] = "2017-08-21 08:08:08";

bool WriteCameraFile(const HeaderInfo& info, const char* date,
                     const std::vector<CompactStatusRecord>& records, const char* path,
                     const std::vector<BwcEventRecord>& events,
                     const std::vector<AlarmRecord>* alarms) {
  BlackBoxFile file;
  file.version = kVersion110;
  SetHeaderTexts(info, &file);
  file.bwc = SlotText(info.bwcId);
  file.ziptype = kStorageGzipBson;
  file.date = date != nullptr ? date : kCameraDefaultDate;
  WriteRequest request;
  request.path = path;
  request.store = StoreRule::kMergeIntoExisting;
  request.main_kind = StreamKind::kBwc;
  request.main_bwc_id = file.bwc;
  request.main.compact = true;
  request.main.compact_records = SpanOf(&records);
  request.main.alarms = SpanOf(alarms);
  request.main.events = SpanOf(&events);
  return WriteBlackBoxFile(request, &file);
}

}  // namespace
}  // namespace bbkconv

BBKCONV_API bool ConvertBBKStructToBsonFile_BWC(
    const HeaderInfo* info, const char* date, const std::vector<StatusRecord>* records,
    const char* path, const std::vector<PinfoRecord>* people,
    const std::vector<BwcEventRecord>* events, const std::vector<AlarmRecord>* alarms,
    const std::vector<ObdRecord>* obd, const std::vector<TransitBusRecord>* transit,
    const std::vector<CarBusRecord>* car) {
  if (path == nullptr || info == nullptr || records == nullptr || people == nullptr ||
      events == nullptr || obd == nullptr) {
    return false;
  }
  return bbkconv::GuardExport(false, [&] {
    const bbkconv::BusFileRecords all{records, people, events, alarms, obd, transit, car};
    return bbkconv::WriteBusFileWithCamera(*info, date, all, path, bbkconv::BusFileStorage());
  });
}

BBKCONV_API bool ConvertBBKStructToBsonFile_Ex(const HeaderInfo* info, const char* date,
                                               const std::vector<StatusRecord>* records,
                                               const char* path,
                                               const std::vector<PinfoRecord>* people,
                                               const std::vector<AlarmRecord>* alarms,
                                               const std::vector<TransitBusRecord>* transit,
                                               const std::vector<CarBusRecord>* car) {
  if (path == nullptr || info == nullptr || records == nullptr || people == nullptr) {
    return false;
  }
  return bbkconv::GuardExport(false, [&] {
    const bbkconv::BusFileRecords all{records, people, nullptr, alarms, nullptr, transit, car};
    return bbkconv::WriteBusFile(*info, date, all, path);
  });
}

BBKCONV_API bool ConvertBWCStructToBsonFile(const HeaderInfo* info, const char* date,
                                            const std::vector<CompactStatusRecord>* records,
                                            const char* path,
                                            const std::vector<BwcEventRecord>* events,
                                            const std::vector<AlarmRecord>* alarms) {
  if (path == nullptr || info == nullptr || records == nullptr || events == nullptr) {
    return false;
  }
  return bbkconv::GuardExport(false, [&] {
    return bbkconv::WriteCameraFile(*info, date, *records, path, *events, alarms);
  });
}
