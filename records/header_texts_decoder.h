// The header texts a stream document may carry at its top level ("cmp",
// "terid", "dbv", "dmcu", "lce" and the array "io"), read into a HeaderInfo.
#ifndef BBKCONV_RECORDS_HEADER_TEXTS_DECODER_H_
#define BBKCONV_RECORDS_HEADER_TEXTS_DECODER_H_

#include "bbkconv/cbson.h"
#include "bbkconv/header_info.h"

namespace bbkconv {

// Zeroes all of *info, then copies each text, cut and followed by a NUL:
// "cmp" and "terid" 23 bytes, "dbv" and "dmcu" 39, the nine elements of "io"
// 15 each, and "lce" 15 bytes converted from UTF-8 to the local code set
// within its 16-byte slot. A missing field leaves its slot empty.
// REQUIRES: document is in document mode.
void DecodeHeaderTexts(const CBson& document, HeaderInfo* info);

}  // namespace bbkconv

#endif  // BBKCONV_RECORDS_HEADER_TEXTS_DECODER_H_
