// The header texts of a ready-made stream, read from the stream document's
// own top-level texts.
#ifndef BBKCONV_WRITING_HEADER_FROM_STREAM_H_
#define BBKCONV_WRITING_HEADER_FROM_STREAM_H_

#include <cstdint>

#include "bbkconv/header_info.h"

namespace bbkconv {

// Reads the stream document, decompressing it first into decoded_size bytes
// when compressed, and fills *info as DecodeHeaderTexts does (input names up
// to 15 bytes). Returns false, with *info untouched, when no accessor can be
// had, the member does not decompress (no message), or the document cannot
// be read: its declared size is refused or exceeds the bytes the stream holds
// ("Read bson buffer failed!"). REQUIRES: stream holds length bytes, length > 0.
bool HeaderFromStream(const uint8_t* stream, int32_t length, bool compressed,
                      uint32_t decoded_size, HeaderInfo* info);

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_HEADER_FROM_STREAM_H_
