// The files of the status-only writers (ConvertBBKStructToBsonFile given
// header texts, ConvertBBKStructToBsonFileEx1 without personnel records)
// for status records encoded as they came: version 1.0.2, the header's
// texts and date, one status stream whose documents carry their alarms in
// one form, no vehicle-bus group and "cspeed" as it stands.
#ifndef BBKCONV_WRITING_STATUS_LAYOUT_FILE_H_
#define BBKCONV_WRITING_STATUS_LAYOUT_FILE_H_

#include "bbkconv/header_info.h"
#include "container/compression.h"
#include "records/status_encoder.h"
#include "writing/streamed_main_stream.h"
#include "writing/write_road.h"

namespace bbkconv {

// How the documents of a status-only file with alarm_form are encoded.
StatusEncoding StatusLayoutEncoding(AlarmForm alarm_form);

// Writes the file of status (made with StatusLayoutEncoding()) at path,
// replacing what is there, with the log lines of WriteBlackBoxFile, whose
// outcome it gives. REQUIRES: date and path are not null.
bool WriteStatusLayoutFile(const HeaderInfo& info, const char* date, StreamedMainStream* status,
                           const char* path, const Compression& compression, WriteOutcome* outcome);

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_STATUS_LAYOUT_FILE_H_
