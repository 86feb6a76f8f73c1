// The pinfo document built from the pinfo JSON (records/pinfo_json.h).
//
// pinfo_document := "pinfo" [duty_document...]
// duty_document := the keys its entries added, in the order they came:
//   "pid" string, "lgt" string   from an entry with "lgt"
//   "lot" string, "ca" [entry]   from an entry with "lot", which closes it
// An entry without "lot" leaves its keys and ca entries in the open duty
// document, so the next entry's keys follow them ("pid" may occur twice); a
// duty document still open after the last entry is not written.
// ca_entry := mark {"t" string, "mk" int32}            for "mk" > 0
//           | case {"t" string, "cid" string (its first 16 bytes),
//                   "pt" int32, "cat" int32, "ra" int32,
//                   "at" int32 (1 when "at" is 1, else 2)}
//   A case entry comes from an item with "cid" when its cid is not empty or
//   it gave no mark entry; an item with an empty "t" gives nothing.
// Unlike the documents of the record writers there is no "pid2", no "esec",
// and "pt" is always written.
#ifndef BBKCONV_WRITING_PINFO_FROM_JSON_H_
#define BBKCONV_WRITING_PINFO_FROM_JSON_H_

#include <json/value.h>

#include "document/document_buffer.h"

namespace bbkconv {

// Appends "pinfo" to doc, an empty document. Returns false, with doc holding
// part of it, when an integer member that is read cannot be converted. A
// buffer that fails on the way ends the document early; the result does not
// tell it, doc->failed() does.
bool PinfoFromJson(const Json::Value& root, DocumentBuffer* doc);

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_PINFO_FROM_JSON_H_
