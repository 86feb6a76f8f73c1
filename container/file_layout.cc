/*
 * Fixes the position of each stream and writes header and streams in file order.
 * LayOutDirectoryHeader has PlacePieces put positions into the entries, serialises the header and
 * repeats with a larger area until the text fits. WriteContainer must then get that layout with
 * the same pieces in the same order, because the text already names their positions.
 */
#include "container/file_layout.h"

#include <cstdint>

#include "container/header_text.h"

namespace bbkconv {
namespace {

void PlacePieces(std::vector<StreamPiece>* pieces, size_t area, Json::Value* header) {
  Json::Value flow(Json::arrayValue);
  int64_t position = static_cast<int64_t>(area) + 1;  // after the separator
  for (StreamPiece& piece : *pieces) {
    // "epos" is one past the piece's last byte and is the next piece's "spos": with area 240 and
    // lengths 100 and 50, the entries read 241 to 341 and 341 to 391.
    piece.entry["spos"] = static_cast<Json::Int64>(position);
    position += piece.length;
    piece.entry["epos"] = static_cast<Json::Int64>(position);
    flow.append(piece.entry);
  }
  (*header)["flow"] = flow;
}

}  // namespace

Json::Value DirectoryEntry(int32_t ziptype, StreamKind stream_kind, int64_t stored_length,
                           int64_t decoded_size) {
  Json::Value entry(Json::objectValue);
  entry["assize"] = static_cast<Json::Int64>(stored_length);
  entry["bsize"] = static_cast<Json::Int64>(decoded_size);
  entry["ziptype"] = ziptype;
  entry["name"] = static_cast<int32_t>(stream_kind);
  return entry;
}

HeaderLayout LayOutDirectoryHeader(Json::Value* header, std::vector<StreamPiece>* pieces,
                                   size_t min_area) {
  HeaderLayout layout;
  layout.area = min_area;
  for (;;) {
    PlacePieces(pieces, layout.area, header);
    layout.text = SerializeHeader(*header);
    if (layout.text.size() <= layout.area) return layout;
    // A larger area moves every stream, and longer position numbers can lengthen the text, so both
    // steps run again.
    layout.area += kHeaderAreaStep;
  }
}

bool WriteContainer(File* file, const HeaderLayout& layout,
                    const std::vector<StreamPiece>& pieces) {
  return WriteHeaderText(file, layout) && WriteAfterHeaderText(file, layout, pieces);
}

bool WriteHeaderText(File* file, const HeaderLayout& layout) {
  if (!file->SeekToStart()) return false;
  return file->WriteAll(layout.text.data(), layout.text.size()) == layout.text.size();
}

bool WriteAfterHeaderText(File* file, const HeaderLayout& layout,
                          const std::vector<StreamPiece>& pieces) {
  if (!file->WriteZeros(layout.area - layout.text.size())) return false;
  if (file->WriteAll(&kSeparatorByte, 1) != 1) return false;
  for (const StreamPiece& piece : pieces) {
    if (file->WriteAll(piece.bytes, piece.length) != piece.length) return false;
  }
  return true;
}

}  // namespace bbkconv
