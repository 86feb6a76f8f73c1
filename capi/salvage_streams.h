// The reading half of salvage: the header of a damaged file read as far as
// it names its streams, and each stream decoded as far as it can be and
// rebuilt from what it still holds.
#ifndef BBKCONV_CAPI_SALVAGE_STREAMS_H_
#define BBKCONV_CAPI_SALVAGE_STREAMS_H_

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "capi/error.h"
#include "container/directory.h"

namespace bbkconv {

// The header of a damaged file: its value, its storage type and its
// streams. For a version 1.0.0 file, the one stream from the first NUL on.
struct SalvageHeader {
  Json::Value value;
  bool has_directory = false;
  int32_t ziptype = 0;
  Directory directory;
};

// Reads the header of the size bytes of a file. BBK_EFORMAT when it cannot
// be read (no NUL ends it, it is no JSON, or it has no storage type),
// BBK_EUNSUPPORTED for a storage type other than 4 and 5; path names the
// file in the messages. REQUIRES: bytes holds size bytes.
CStatus ReadSalvageHeader(const uint8_t* bytes, size_t size, const std::string& path,
                          SalvageHeader* header);

// What became of one stream.
struct SalvagedStream {
  bool damaged = false;  // not intact: some of it may be lost
  bool kept = false;     // the output holds it
  // The stored bytes to write: the file's own (intact) or rebuilt ones.
  const uint8_t* stored = nullptr;
  uint32_t stored_length = 0;
  uint32_t decoded_size = 0;
  std::vector<uint8_t> rebuilt;
};

// Salvages stream entry of the size bytes of a file of storage type
// ziptype (4 or 5), compressing a rebuilt stream at compression_level.
// stored points into bytes for an intact stream, so bytes must outlive
// *out. BBK_EINTERNAL when the compressor fails. Throws std::bad_alloc
// when the bytes cannot be held.
CStatus SalvageStream(const uint8_t* bytes, size_t size, const StreamEntry& entry, int32_t ziptype,
                      int compression_level, SalvagedStream* out);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_SALVAGE_STREAMS_H_
