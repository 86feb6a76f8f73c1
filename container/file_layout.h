// Placement of the header text and the streams of a black-box file, and the
// single pass that writes them.
#ifndef BBKCONV_CONTAINER_FILE_LAYOUT_H_
#define BBKCONV_CONTAINER_FILE_LAYOUT_H_

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "container/file_format.h"
#include "platform/file.h"

namespace bbkconv {

// One stream of a file being written: its bytes and its directory entry.
// The entry's "spos" and "epos" are filled in by LayOutDirectoryHeader.
struct StreamPiece {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  Json::Value entry;
};

// A directory entry with "assize", "bsize", "ziptype" and "name"; the
// positions are added when the pieces are laid out.
Json::Value DirectoryEntry(int32_t ziptype, StreamKind stream_kind, int64_t stored_length,
                           int64_t decoded_size);

struct HeaderLayout {
  std::string text;  // the serialised header
  size_t area = 0;   // header text plus padding; the separator follows
};

// Sets header's "flow" to the pieces' entries with their true positions and
// serialises it. The area is min_area, grown by steps of 120 bytes until the
// text fits, so the directory always names where the streams really are.
HeaderLayout LayOutDirectoryHeader(Json::Value* header, std::vector<StreamPiece>* pieces,
                                   size_t min_area);

// Writes, from offset 0: the text, NULs up to area, the separator byte, then
// every piece back to back. Returns true when every byte was written.
// REQUIRES: area >= text.size().
bool WriteContainer(File* file, const HeaderLayout& layout, const std::vector<StreamPiece>& pieces);
// The two halves of WriteContainer, for callers that report a short header
// text apart: the text from offset 0, then everything after it.
bool WriteHeaderText(File* file, const HeaderLayout& layout);
bool WriteAfterHeaderText(File* file, const HeaderLayout& layout,
                          const std::vector<StreamPiece>& pieces);

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_FILE_LAYOUT_H_
