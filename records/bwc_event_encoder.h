// The documents of body-worn-camera events, and the BWC-only document.
//
// bwc_event_document := "time" string (year padded to four digits), "race"
//   int32, "mtype" int32, "stype" int32, "ctype" int32 (the 32 bits taken as
//   signed), "pid" "bwcs" "mdvrs" "vehicle" "did" "ekey" "kinfo" strings
// bwc_only_document := "gpstime" string (time text of the first event, year
//   unpadded), "bwcevent" [bwc_event_document...]
// Every key is always written; each text is the host's bytes up to its first
// NUL or the end of its slot. Day of week and milliseconds are never read.
#ifndef BBKCONV_RECORDS_BWC_EVENT_ENCODER_H_
#define BBKCONV_RECORDS_BWC_EVENT_ENCODER_H_

#include <bson/bson.h>

#include <cstddef>

#include "bbkconv/bwc_event_record.h"
#include "document/document_buffer.h"

namespace bbkconv {

// Appends the keys of record's event document to doc.
void EncodeBwcEvent(const BwcEventRecord& record, bson_t* doc);

// Appends "bwcevent": the event documents of the count records, in order,
// up to the first one the buffer refuses.
void AppendBwcEventArray(const BwcEventRecord* records, size_t count, DocumentBuffer* doc);

// Appends the keys of the BWC-only document to doc: a buffer, or a document
// libbson grows. REQUIRES: count > 0.
void EncodeBwcOnlyDocument(const BwcEventRecord* records, size_t count, DocumentBuffer* doc);
void EncodeBwcOnlyDocument(const BwcEventRecord* records, size_t count, bson_t* doc);

}  // namespace bbkconv

#endif  // BBKCONV_RECORDS_BWC_EVENT_ENCODER_H_
