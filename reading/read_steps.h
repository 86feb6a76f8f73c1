// The steps the read exports share: loading a file with its failure line,
// extracting a stream, the storage-type test, and copying header texts into
// the host's HeaderInfo.
#ifndef BBKCONV_READING_READ_STEPS_H_
#define BBKCONV_READING_READ_STEPS_H_

#include <cstdint>
#include <memory>

#include "bbkconv/header_info.h"
#include "container/black_box_file.h"
#include "reading/stream_drivers.h"

namespace bbkconv {

// LoadFile, adding "Open failed failed!" + path + " err = " + code on failure.
bool LoadFileLogged(const char* path, BlackBoxFile* file);

// A stream decoded into a buffer of the library's.
struct ExtractedStream {
  std::unique_ptr<uint8_t[]> bytes;
  int32_t length = 0;

  StreamBytes view() const { return StreamBytes::Decoded(bytes.get(), length); }
};

// ExtractStream of index (which may be -1 from a failed FindStream).
bool Extract(const BlackBoxFile& file, int32_t index, ExtractedStream* out);
// Extract, adding "ReadJsonData failed !" on failure: the line of the
// exports that read a file from a path.
bool ExtractLogged(const BlackBoxFile& file, int32_t index, ExtractedStream* out);

// True for the storage types that hold BSON (4, 5, 6); otherwise logs
// "now only support bson type!".
bool HasBsonStorage(const BlackBoxFile& file);

// How much of each header text reaches the host's slots.
struct HeaderSlotCuts {
  size_t terid, cmp, dbv, dmcu, lce, input_name;
};
// Overwrites each slot with at most the cut's bytes of the file's text and a
// NUL; bytes after the NUL, and the camera id slot, keep what they held.
void OverwriteHeaderSlots(const BlackBoxFile& file, const HeaderSlotCuts& cuts, HeaderInfo* info);
// The same, only for slots whose first byte is 0.
void FillEmptyHeaderSlots(const BlackBoxFile& file, const HeaderSlotCuts& cuts, HeaderInfo* info);

}  // namespace bbkconv

#endif  // BBKCONV_READING_READ_STEPS_H_
