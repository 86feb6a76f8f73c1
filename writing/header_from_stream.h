// The header texts of a ready-made stream, read from the stream document's
// own top-level texts.
#ifndef BBKCONV_WRITING_HEADER_FROM_STREAM_H_
#define BBKCONV_WRITING_HEADER_FROM_STREAM_H_

#include <cstdint>

#include "bbkconv/header_info.h"

namespace bbkconv {

enum class StreamHeader {
  kRead,
  kUnreadable,  // the file is written without the stream's texts
  kNoMemory,    // the save fails
};

// Reads the stream document, decompressing it first into decoded_size bytes
// when compressed, and fills *info as DecodeHeaderTexts does (input names up
// to 15 bytes). Returns kRead, or with *info untouched: kUnreadable when the
// member does not decompress (no message) or the document cannot be read,
// its declared size refused or exceeding the bytes the stream holds ("Read
// bson buffer failed!"); kNoMemory when no buffer for the decompressed
// document or no decompressor state can be had ("Memory not enough!").
// REQUIRES: stream holds length bytes, length > 0.
StreamHeader HeaderFromStream(const uint8_t* stream, int32_t length, bool compressed,
                              uint32_t decoded_size, HeaderInfo* info);

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_HEADER_FROM_STREAM_H_
