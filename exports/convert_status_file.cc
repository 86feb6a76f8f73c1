// ConvertBBKStructToBsonFile: a vector of status records to a file with one
// BBK stream of alarm-object status documents.
#include <vector>

#include "bbkconv/write_exports.h"
#include "container/black_box_file.h"
#include "platform/export_guard.h"
#include "records/fixed_text.h"
#include "writing/write_road.h"
#include "writing/write_steps.h"

namespace bbkconv {
namespace {

constexpr char kDefaultDate[] = "2014-14-04 07:07:07";

// Without info the file is version 1.0.0 and carries only terid; with info it becomes 1.0.2.
bool WriteStatusFile(const char* terid, const char* date, const std::vector<StatusRecord>& records,
                     const char* path, const HeaderInfo* info) {
  BlackBoxFile file;
  file.version = kVersion100;
  file.terid = TextOrEmpty(terid);
  file.ziptype = kStorageGzipBson;
  file.date = date != nullptr ? date : kDefaultDate;
  if (info != nullptr) {
    file.version = kVersion102;
    // Has to come after terid is stored above: whatever texts it sets from info replace the
    // earlier ones.
    SetHeaderTexts(*info, &file);
  }
  // Only request.main is filled in. Leaving request.sv alone is what keeps the file to a single
  // stream.
  WriteRequest request;
  request.path = path;
  request.main.records = SpanOf(&records);
  request.main.encoding.alarm_form = AlarmForm::kAlarmObject;
  return WriteBlackBoxFile(request, &file);
}

}  // namespace
}  // namespace bbkconv

// path and records are required. terid, date and info may be null, and WriteStatusFile then uses
// an empty text, the default date and the plain header.
BBKCONV_API bool ConvertBBKStructToBsonFile(const char* terid, const char* date,
                                            const std::vector<StatusRecord>* records,
                                            const char* path, const HeaderInfo* info) {
  if (path == nullptr || records == nullptr) return false;
  return bbkconv::GuardExport(
      false, [&] { return bbkconv::WriteStatusFile(terid, date, *records, path, info); });
}
