// The extended writers: status records and personnel records (and, in Ex2,
// alarm records) to a file with a BBK stream and, when there are people
// records, an SV stream after it.
//
//            records as   header texts  version  default date           status documents
//   Ex       vectors      terid only    1.0.1    "2014-14-04 07:07:07"  alarm object
//   Ex1      arrays       HeaderInfo    1.0.2    "2015-07-09 08:08:08"  derived alarms array
//   Ex2      arrays       HeaderInfo    1.0.2    "2015-07-09 08:08:08"  alarm records placed
// Ex and Ex1 write the people records with the fill option; Ex2 leaves them.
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

constexpr char kExDefaultDate[] = "2014-14-04 07:07:07";
constexpr char kEx12DefaultDate[] = "2015-07-09 08:08:08";

// Version 1.0.2 with info's texts (all empty without info).
void FillHeaderFromInfo(const HeaderInfo* info, const char* date, BlackBoxFile* file) {
  file->version = kVersion102;
  if (info != nullptr) SetHeaderTexts(*info, file);
  file->ziptype = kStorageGzipBson;
  // Only a null date selects the default; an empty text is stored as it is.
  file->date = date != nullptr ? date : kEx12DefaultDate;
}

// Fills the header from loose arguments instead of a HeaderInfo, then describes both streams in a
// WriteRequest. The request only points at the caller's people records, so that vector must stay
// alive and must not be resized until WriteBlackBoxFile returns.
bool WriteEx(const char* terid, const char* date, const std::vector<StatusRecord>& records,
             const char* path, std::vector<PinfoRecord>* people) {
  BlackBoxFile file;
  file.version = kVersion101;
  file.terid = TextOrEmpty(terid);
  file.ziptype = kStorageGzipBson;
  file.date = date != nullptr ? date : kExDefaultDate;
  WriteRequest request;
  request.path = path;
  request.main.records = SpanOf(&records);
  request.main.encoding.alarm_form = AlarmForm::kAlarmObject;
  request.sv.records = people->data();
  // Same array as sv.records, this time through a pointer that allows writing. This is why people
  // is not const here or in the export.
  request.sv.fill_records = people->data();
  request.sv.count = people->size();
  return WriteBlackBoxFile(request, &file);
}

// Differs from WriteEx in taking pointer and count pairs, which SpanOf turns into spans, and in
// using FillHeaderFromInfo for the header. No alarm records are handed over, so main.alarms keeps
// its default.
bool WriteEx1(const HeaderInfo* info, const char* date, const StatusRecord* records,
              int32_t record_count, PinfoRecord* people, int32_t people_count, const char* path) {
  BlackBoxFile file;
  FillHeaderFromInfo(info, date, &file);
  WriteRequest request;
  request.path = path;
  request.main.records = SpanOf(records, record_count);
  request.main.encoding.alarm_form = AlarmForm::kAlarmsArray;
  const RecordSpan<PinfoRecord> people_span = SpanOf(people, people_count);
  request.sv.records = people_span.data;
  // Asks for the fill option, as WriteEx does, and so needs people as a non-const pointer.
  request.sv.fill_records = people;
  request.sv.count = people_span.count;
  return WriteBlackBoxFile(request, &file);
}

// Takes the same route as WriteEx1 with two differences: alarm records go into main.alarms, and
// fill_records is left at its default. The people records are const here, so setting fill_records
// would not fit the signature.
bool WriteEx2(const HeaderInfo* info, const char* date, const StatusRecord* records,
              int32_t record_count, const PinfoRecord* people, int32_t people_count,
              const char* path, int32_t alarm_count, const AlarmRecord* alarms) {
  BlackBoxFile file;
  FillHeaderFromInfo(info, date, &file);
  WriteRequest request;
  request.path = path;
  request.main.records = SpanOf(records, record_count);
  // The same alarm form as in WriteEx1; what differs is that alarm records are supplied with it on
  // the next line.
  request.main.encoding.alarm_form = AlarmForm::kAlarmsArray;
  request.main.alarms = SpanOf(alarms, alarm_count);
  const RecordSpan<PinfoRecord> people_span = SpanOf(people, people_count);
  request.sv.records = people_span.data;
  request.sv.count = people_span.count;
  return WriteBlackBoxFile(request, &file);
}

}  // namespace
}  // namespace bbkconv

// terid and date may be null: WriteEx turns a null terid into an empty text and a null date into
// the default. The other three pointers are required and checked first, because the lambda
// dereferences records and WriteEx dereferences people.
BBKCONV_API bool ConvertBBKStructToBsonFileEx(const char* terid, const char* date,
                                              const std::vector<StatusRecord>* records,
                                              const char* path, std::vector<PinfoRecord>* people) {
  if (path == nullptr || records == nullptr || people == nullptr) return false;
  // false is the fallback handed to GuardExport, the same answer a host gets for bad arguments, so
  // it cannot tell the two apart.
  return bbkconv::GuardExport(
      false, [&] { return bbkconv::WriteEx(terid, date, *records, path, people); });
}

// info may be null, which leaves the header texts empty, and so may date. Each array is judged
// together with its count by IsValidArray before anything is written.
BBKCONV_API bool ConvertBBKStructToBsonFileEx1(const HeaderInfo* info, const char* date,
                                               const StatusRecord* records, int32_t recordCount,
                                               PinfoRecord* people, int32_t peopleCount,
                                               const char* path) {
  using bbkconv::IsValidArray;
  if (path == nullptr || !IsValidArray(records, recordCount) ||
      !IsValidArray(people, peopleCount)) {
    return false;
  }
  return bbkconv::GuardExport(false, [&] {
    return bbkconv::WriteEx1(info, date, records, recordCount, people, peopleCount, path);
  });
}

// recordCount is unsigned here, unlike the other two counts, so it is converted once and only the
// signed record_count is used afterwards. For example 2147483648 becomes -2147483648. Keep the
// check and the call on the same converted value, or they could disagree about the array's length.
BBKCONV_API bool ConvertBBKStructToBsonFileEx2(const HeaderInfo* info, const char* date,
                                               const StatusRecord* records, uint32_t recordCount,
                                               const PinfoRecord* people, int32_t peopleCount,
                                               const char* path, int32_t alarmCount,
                                               const AlarmRecord* alarms) {
  using bbkconv::IsValidArray;
  // The count is compared as a signed value: 2^31 and above mean none.
  const int32_t record_count = static_cast<int32_t>(recordCount);
  // All three arrays have to pass, the alarms included, before WriteEx2 builds spans from them.
  if (path == nullptr || !IsValidArray(records, record_count) ||
      !IsValidArray(people, peopleCount) || !IsValidArray(alarms, alarmCount)) {
    return false;
  }
  return bbkconv::GuardExport(false, [&] {
    return bbkconv::WriteEx2(info, date, records, record_count, people, peopleCount, path,
                             alarmCount, alarms);
  });
}
