// ConvertBBKStructToBsonFile: a vector of status records to a file with one
// BBK stream of alarm-object status documents.
#include <vector>

#include "bbkconv/write_exports.h"
#include "container/black_box_file.h"
#include "records/fixed_text.h"
#include "records/status_encoder.h"
#include "platform/export_guard.h"
#include "writing/item_array_document.h"
#include "writing/stream_compressor.h"
#include "writing/write_steps.h"

namespace bbkconv {
namespace {

constexpr char kDefaultDate[] = "2014-14-04 07:07:07";

// A record whose year is 0 is skipped before BeginItem, so it leaves no gap in the array keys:
// years 2015, 0, 2016 give items "0" and "1". If every record is skipped, the array stays empty.
void EncodeStatusStream(const std::vector<StatusRecord>& records, ItemArrayDocument* stream) {
  StatusEncoding encoding;
  encoding.alarm_form = AlarmForm::kAlarmObject;
  for (const StatusRecord& record : records) {
    if (record.time.wYear == 0) continue;
    EncodeStatusRecord(record, encoding, stream->BeginItem());
    stream->EndItem();
    if (stream->oversized()) return;
  }
}

// Sets the header fields, opens the output, then encodes, compresses and writes the one stream; a
// failed step returns false before the next begins. terid and date may be null.
bool WriteStatusFile(const char* terid, const char* date, const std::vector<StatusRecord>& records,
                     const char* path, const HeaderInfo* info) {
  BlackBoxFile file;
  file.version = kVersion100;
  file.terid = TextOrEmpty(terid);
  file.ziptype = kStorageGzipBson;
  file.date = date != nullptr ? date : kDefaultDate;
  if (info != nullptr) {
    // Giving info changes the version from 1.0.0 to 1.0.2, whatever its texts hold.
    file.version = kVersion102;
    SetHeaderTexts(*info, &file);
  }
  if (!OpenOutput(path, &file)) return false;

  ItemArrayDocument stream("bson");
  EncodeStatusStream(records, &stream);
  CompressedStream compressed;
  // Finish returns a view into stream, which must therefore outlive this call; the view is null
  // when the buffer ran out of memory.
  if (!CompressStreamDocument(stream.Finish(), &compressed)) return false;

  const bool finished = file.FinishSingle(compressed.bytes.get(), compressed.stored_length,
                                          compressed.decoded_size, std::string());
  return ReportFinished(finished, path, &file);
}

}  // namespace
}  // namespace bbkconv

BBKCONV_API bool ConvertBBKStructToBsonFile(const char* terid, const char* date,
                                            const std::vector<StatusRecord>* records,
                                            const char* path, const HeaderInfo* info) {
  // Only null pointers are refused here: an empty vector passes and leads to a document with an
  // empty "bson" array.
  if (path == nullptr || records == nullptr) return false;
  return bbkconv::GuardExport(false, [&] {
    return bbkconv::WriteStatusFile(terid, date, *records, path, info);
  });
}
