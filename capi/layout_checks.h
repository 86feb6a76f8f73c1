// Validation of a file's layout: the header text, the stream directory (or
// a 1.0.0 header's sizes), and where each stream lies in the file. It reads
// the header with the container's own parsing and lists what is wrong with
// the offset of the bytes concerned.
#ifndef BBKCONV_CAPI_LAYOUT_CHECKS_H_
#define BBKCONV_CAPI_LAYOUT_CHECKS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capi/validation_context.h"

namespace bbkconv {

// One stream as its directory entry declares it.
struct DeclaredStream {
  int32_t index = 0;
  int32_t kind = 0;
  int64_t spos = 0;
  int64_t stored_size = 0;   // the bytes a reader takes from spos
  int64_t decoded_size = 0;  // "bsize"
  int64_t reach = 0;         // the bytes from spos the header says are there
  int64_t entry_offset = 0;  // the entry's offset in the header text
  bool readable = false;     // the stored bytes lie in the file after the header
};

struct DeclaredLayout {
  int32_t ziptype = 0;
  bool storage_known = false;  // ziptype is one of 0 to 6
  std::vector<DeclaredStream> streams;
};

// Checks the size bytes of a file up to where its streams lie, adding each
// problem to context. True with *layout filled when the streams can be
// looked at; false when they cannot be located (the header is no JSON, no
// NUL ends it, a 1.0.0 header has no storage type or sizes, a directory has
// no first "ziptype") or checking should end.
// REQUIRES: bytes holds size bytes (bytes may be null when size is 0).
bool CheckLayout(const uint8_t* bytes, size_t size, ValidationContext* context,
                 DeclaredLayout* layout);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_LAYOUT_CHECKS_H_
