// The header texts a stream document may carry at its top level ("cmp",
// "terid", "dbv", "dmcu", "lce" and the array "io"), read into a HeaderInfo.
// Readers and writers of streams both use it, so it works over document
// bytes and needs no accessor.
#ifndef BBKCONV_RECORDS_HEADER_TEXTS_DECODER_H_
#define BBKCONV_RECORDS_HEADER_TEXTS_DECODER_H_

#include "bbkconv/header_info.h"
#include "document/bson_view.h"

namespace bbkconv {

// Zeroes all of *info, then copies each text, cut and followed by a NUL:
// "cmp" and "terid" 23 bytes, "dbv" and "dmcu" 39, the nine elements of "io"
// 15 each, and "lce" 15 bytes converted from UTF-8 to the local code set
// within its 16-byte slot. A missing field, or one that is not a string,
// leaves its slot empty. Fields are found by the dotted lookup.
// REQUIRES: document.data holds document.size bytes.
void DecodeHeaderTexts(const DocumentBytes& document, HeaderInfo* info);

}  // namespace bbkconv

#endif  // BBKCONV_RECORDS_HEADER_TEXTS_DECODER_H_
