// Validation of one stream's stored bytes: decoding them as a reader does
// for the storage type, with a gzip member checked to its trailer, and the
// decoded size checked against the directory.
#ifndef BBKCONV_CAPI_STREAM_CHECKS_H_
#define BBKCONV_CAPI_STREAM_CHECKS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capi/layout_checks.h"
#include "capi/validation_context.h"

namespace bbkconv {

// The bytes a reader gets from one stream.
struct DecodedStream {
  const uint8_t* data = nullptr;  // into owned, or into the file for raw storage
  size_t size = 0;
  // The file offset of data[0] when the decoded bytes are the stored ones
  // (raw storage), else -1.
  int64_t file_base = -1;
  std::vector<uint8_t> owned;
};

// Decodes stream (REQUIRES: stream.readable, storage_known) of the file at
// file, adding each problem to context. True with *decoded when the bytes
// decoded are the whole stream a reader gets; false when the stream cannot
// be decoded, or its bytes are cut short and a problem already says so.
// Throws std::bad_alloc when the decoded bytes cannot be held.
bool DecodeStoredStream(const uint8_t* file, const DeclaredStream& stream, int32_t ziptype,
                        ValidationContext* context, DecodedStream* decoded);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_STREAM_CHECKS_H_
