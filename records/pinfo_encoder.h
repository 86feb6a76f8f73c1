// The pinfo document: the personnel and case records of a call grouped into
// duty periods, the whole content of an SV stream.
//
// pinfo_document := "pinfo" [duty_document...], in the order the periods close
// duty_document := some of, always in this order:
//   "pid" string, "lgt" string (login time text), "lot" string (logout time
//   text, or "" when closed without a logout), "pid2" string (logout's pid),
//   "ca" [ca_entry...]
//   login .. logout:             pid lgt lot pid2 ca
//   login .. next login or end:  pid lgt lot="" and ca when entries were
//                                added since the last logout
//   logout without login:        lot pid2 ca
//   entries outside any login:   pid="" lgt="" lot="" ca
// ca_entry := mark {"t" string, "mk" int32}
//           | case {"t" string, "cid" string, "pt" int32 (only when pt != 0),
//                   "at" int32 (1 when at != 0, else 2), "cat" int32,
//                   "ra" int32, "esec" int32}
// mk, pt, cat and ra are written as signed 8-bit values (cat 255 gives -1).
// Records whose year is 0 are skipped; the entries of a logout record go to
// the period that follows it. pid and cid are read up to their first NUL or
// the end of their slot.
#ifndef BBKCONV_RECORDS_PINFO_ENCODER_H_
#define BBKCONV_RECORDS_PINFO_ENCODER_H_

#include <bson/bson.h>

#include <cstddef>

#include "bbkconv/pinfo_record.h"
#include "document/document_buffer.h"

namespace bbkconv {

// Appends "pinfo" for the count records to doc, leaving the records as they
// are (a zero cat or ra is written as 0). doc is a buffer, whose failure
// ends the document early, or a document libbson grows.
void EncodePinfoRecords(const PinfoRecord* records, size_t count, DocumentBuffer* doc);
void EncodePinfoRecords(const PinfoRecord* records, size_t count, bson_t* doc);

// The same with the fill option: in each record that yields a case entry, a
// cat or ra of 0 is first rewritten to 255 (unset), in the host's record, and
// written as such.
void EncodePinfoRecordsWithFill(PinfoRecord* records, size_t count, DocumentBuffer* doc);
void EncodePinfoRecordsWithFill(PinfoRecord* records, size_t count, bson_t* doc);

}  // namespace bbkconv

#endif  // BBKCONV_RECORDS_PINFO_ENCODER_H_
