/*
 * Fills a BlackBoxFile header and a WriteRequest around status documents that are already encoded,
 * then leaves compressing, storing and logging to WriteBlackBoxFile.
 */
#include "writing/status_layout_file.h"

#include "container/black_box_file.h"
#include "container/file_format.h"
#include "writing/write_steps.h"

namespace bbkconv {

StatusEncoding StatusLayoutEncoding(AlarmForm alarm_form) {
  StatusEncoding encoding;
  encoding.alarm_form = alarm_form;
  return encoding;
}

bool WriteStatusLayoutFile(const HeaderInfo& info, const char* date, StreamedMainStream* status,
                           const char* path, const Compression& compression,
                           WriteOutcome* outcome) {
  BlackBoxFile file;
  file.version = kVersion102;
  SetHeaderTexts(info, &file);
  file.ziptype = kStorageGzipBson;
  file.date = date;
  WriteRequest request;
  request.path = path;
  request.store = StoreRule::kReplaceAsNewFile;
  request.compression = compression;
  // WriteBlackBoxFile calls Finish on status, which may run only once, so status must hold all its
  // records and not be finished yet.
  request.streamed_main = status;
  return WriteBlackBoxFile(request, &file, outcome);
}

}  // namespace bbkconv
