/*
 * Fills a file header and a write request from one set of bus records and hands both to
 * WriteBlackBoxFile, which does the writing. Both writers start from the same request; the camera
 * variant then overrides storage and encoding and adds events, OBD and streamed status records.
 * The request refers to the caller's vectors, so these must stay alive while the write uses them.
 */
#include "writing/bus_file.h"

#include "container/black_box_file.h"
#include "writing/record_span.h"
#include "writing/write_steps.h"

namespace bbkconv {
namespace {

constexpr char kBusDefaultDate[] = "2015-07-09 08:08:08";

bool HasPeople(const BusFileRecords& records) { return !SpanOf(records.people).empty(); }

// The header fields: a version 1.0.2 file when there is an SV stream to
// come, else 1.1.0 with an empty "bwc".
void FillBusHeader(const HeaderInfo& info, const char* date, bool has_people, BlackBoxFile* file) {
  // The version follows the presence of personnel records alone: one record gives 1.0.2, a null or
  // empty vector gives 1.1.0.
  file->version = has_people ? kVersion102 : kVersion110;
  SetHeaderTexts(info, file);
  file->ziptype = kStorageGzipBson;
  file->date = date != nullptr ? date : kBusDefaultDate;
}

StatusEncoding BusEncoding() {
  StatusEncoding encoding;
  // Takes effect only without alarm records: BuildMainStream switches the form to kNone when there
  // are some, so that alarms are not written twice.
  encoding.alarm_form = AlarmForm::kAlarmsArray;
  encoding.vehicle_bus_group = true;
  return encoding;
}

WriteRequest BusRequest(const BusFileRecords& records, const char* path) {
  const RecordSpan<PinfoRecord> people = SpanOf(records.people);
  WriteRequest request;
  request.path = path;
  request.store = StoreRule::kMergeIntoExisting;
  request.main_kind = StreamKind::kBbk;
  request.main.records = SpanOf(records.status);
  request.main.encoding = BusEncoding();
  request.main.alarms = SpanOf(records.alarms);
  // Both bus families are passed on; when both hold records, the main stream writes car records as
  // "hkcan" and leaves transit out.
  request.main.transit = records.transit;
  request.main.car = records.car;
  request.sv.records = people.data;
  request.sv.count = people.count;
  return request;
}

}  // namespace

// Callers that stream status records must encode them with this, so that they match the documents
// made from a plain vector.
StatusEncoding BusFileWithCameraEncoding() {
  StatusEncoding encoding = BusEncoding();
  encoding.convert_cspeed = true;
  return encoding;
}

bool WriteBusFileWithCamera(const HeaderInfo& info, const char* date, const BusFileRecords& records,
                            const char* path, const BusFileStorage& storage,
                            WriteOutcome* outcome) {
  BlackBoxFile file;
  FillBusHeader(info, date, HasPeople(records), &file);
  WriteRequest request = BusRequest(records, path);
  // Replaces the merge rule that BusRequest set.
  request.store = storage.store;
  request.compression = storage.compression;
  request.main.encoding = BusFileWithCameraEncoding();
  request.main.events = SpanOf(records.events);
  request.main.obd = records.obd;
  // Personnel records are not among those released at this call: request.sv still points into
  // their vector.
  request.main_built = storage.records_encoded;
  request.streamed_main = records.streamed_status;
  return WriteBlackBoxFile(request, &file, outcome);
}

// Events, OBD and streamed status records in records are ignored here, as the request never
// receives them.
bool WriteBusFile(const HeaderInfo& info, const char* date, const BusFileRecords& records,
                  const char* path) {
  BlackBoxFile file;
  FillBusHeader(info, date, HasPeople(records), &file);
  const WriteRequest request = BusRequest(records, path);
  return WriteBlackBoxFile(request, &file);
}

}  // namespace bbkconv
