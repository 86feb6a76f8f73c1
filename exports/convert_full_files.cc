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
#include "writing/record_span.h"
#include "writing/write_road.h"
#include "writing/write_steps.h"

namespace bbkconv {
namespace {

constexpr char kBusDefaultDate[] = "2015-07-09 08:08:08";
constexpr char kCameraDefaultDate[] = "2017-08-21 08:08:08";

// The header fields of the two StatusRecord writers: a version 1.0.2 file
// when there is an SV stream to come, else 1.1.0 with an empty "bwc".
void FillBusHeader(const HeaderInfo& info, const char* date, bool has_people,
                   BlackBoxFile* file) {
  file->version = has_people ? kVersion102 : kVersion110;
  SetHeaderTexts(info, file);
  file->ziptype = kStorageGzipBson;
  file->date = date != nullptr ? date : kBusDefaultDate;
}

// The request shared by the two StatusRecord writers.
WriteRequest BusRequest(const std::vector<StatusRecord>& records, const char* path,
                        const std::vector<PinfoRecord>& people,
                        const std::vector<AlarmRecord>* alarms,
                        const std::vector<TransitBusRecord>* transit,
                        const std::vector<CarBusRecord>* car) {
  WriteRequest request;
  request.path = path;
  request.store = StoreRule::kMergeIntoExisting;
  request.main_kind = StreamKind::kBbk;
  request.main.records = SpanOf(&records);
  request.main.encoding.alarm_form = AlarmForm::kAlarmsArray;
  request.main.encoding.vehicle_bus_group = true;
  request.main.alarms = SpanOf(alarms);
  request.main.transit = transit;
  request.main.car = car;
  request.sv.records = people.data();
  request.sv.count = people.size();
  return request;
}

bool WriteBusFileWithCamera(const HeaderInfo& info, const char* date,
                            const std::vector<StatusRecord>& records, const char* path,
                            const std::vector<PinfoRecord>& people,
                            const std::vector<BwcEventRecord>& events,
                            const std::vector<AlarmRecord>* alarms,
                            const std::vector<ObdRecord>& obd,
                            const std::vector<TransitBusRecord>* transit,
                            const std::vector<CarBusRecord>* car) {
  BlackBoxFile file;
  FillBusHeader(info, date, !people.empty(), &file);
  WriteRequest request = BusRequest(records, path, people, alarms, transit, car);
  request.main.encoding.convert_cspeed = true;
  request.main.events = SpanOf(&events);
  request.main.obd = &obd;
  return WriteBlackBoxFile(request, &file);
}

bool WriteBusFile(const HeaderInfo& info, const char* date,
                  const std::vector<StatusRecord>& records, const char* path,
                  const std::vector<PinfoRecord>& people, const std::vector<AlarmRecord>* alarms,
                  const std::vector<TransitBusRecord>* transit,
                  const std::vector<CarBusRecord>* car) {
  BlackBoxFile file;
  FillBusHeader(info, date, !people.empty(), &file);
  const WriteRequest request = BusRequest(records, path, people, alarms, transit, car);
  return WriteBlackBoxFile(request, &file);
}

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
    return bbkconv::WriteBusFileWithCamera(*info, date, *records, path, *people, *events, alarms,
                                           *obd, transit, car);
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
    return bbkconv::WriteBusFile(*info, date, *records, path, *people, alarms, transit, car);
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
