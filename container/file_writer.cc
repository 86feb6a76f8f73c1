// The writing side of BlackBoxFile.
#include <cstdint>

#include "container/black_box_file.h"
#include "container/file_layout.h"
#include "container/header_reader.h"
#include "container/header_text.h"
#include "platform/log_line.h"

namespace bbkconv {
namespace {

constexpr char kOpenFailed[] = "Open file failed ";

}  // namespace

void BlackBoxFile::AddCommonHeaderKeys(Json::Value* header) const {
  Json::Value& h = *header;
  h["version"] = version;
  h["date"] = date;
  h["terid"] = terid;
  h["cmp"] = cmp;
  h["lce"] = lce;
  h["dbv"] = dbv;
  h["dmcu"] = dmcu;
  // One positive value is enough to write both keys: st 0 with et 5 stores both, while two zeros
  // store neither.
  if (st > 0 || et > 0) {
    h["st"] = st;
    h["et"] = et;
  }
  Json::Value inputs(Json::arrayValue);
  for (const std::string& name : io) inputs.append(name);
  h["io"] = inputs;
}

bool BlackBoxFile::OpenForWrite(const char* path) {
  // Discard comes before Close because Close commits an output that is still open, which would
  // store an unfinished earlier file.
  output_.Discard();
  Close();
  if (!output_.Create(path)) {
    LogLine(kOpenFailed, path);
    return false;
  }
  return BuildHeaderValue();
}

bool BlackBoxFile::BuildHeaderValue() {
  header_ = Json::Value(Json::objectValue);
  AddCommonHeaderKeys(&header_);
  const FormatVersion format = format_version();
  if (!format.HasDirectory()) {
    // The sizes are not known yet. FinishSingle replaces "assize" and "bsize" before it serialises
    // the header; "exsize" stays 0.
    header_["ziptype"] = ziptype;
    header_["bsize"] = 0;
    header_["assize"] = 0;
    header_["exsize"] = 0;
  }
  if (format.HasCameraIds()) header_["bwc"] = bwc;
  return true;
}

bool BlackBoxFile::FinishSingle(const uint8_t* stream, uint32_t stored_length,
                                uint32_t decoded_size, const std::string& bwc_id) {
  if (!output_.is_open()) return false;
  std::vector<StreamPiece> pieces(1);
  pieces[0].bytes = stream;
  pieces[0].length = stored_length;
  HeaderLayout layout;
  const FormatVersion format = format_version();
  if (format.HasDirectory()) {
    // Only a version with camera ids can mark the stream kBwc, and only for a non-empty id. With
    // an empty id the stream is kBbk, yet its entry still gets the "bwc" key below.
    const bool camera_stream = format.HasCameraIds() && !bwc_id.empty();
    pieces[0].entry = DirectoryEntry(ziptype, camera_stream ? StreamKind::kBwc : StreamKind::kBbk,
                                     stored_length, decoded_size);
    if (format.HasCameraIds()) pieces[0].entry["bwc"] = bwc_id;
    layout = LayOutDirectoryHeader(&header_, &pieces, HeaderAreaForStreams(1));
  } else {
    // Both sizes must be in the header before it is serialised. As area equals the text's size,
    // WriteAfterHeaderText pads nothing: a 200-byte text puts the separator at offset 200 and the
    // stream at 201.
    header_["assize"] = stored_length;
    header_["bsize"] = decoded_size;
    layout.text = SerializeHeader(header_);
    layout.area = layout.text.size();  // no padding before the separator
  }
  return WriteOutput(layout, pieces);
}

bool BlackBoxFile::FinishPair(const uint8_t* stream1, uint32_t length1, uint32_t size1,
                              const uint8_t* stream2, uint32_t length2, uint32_t size2) {
  if (!output_.is_open()) return false;
  std::vector<StreamPiece> pieces(2);
  pieces[0].bytes = stream1;
  pieces[0].length = length1;
  // Both entries carry the object's one ziptype, so the two streams must be stored in the same
  // way.
  pieces[0].entry = DirectoryEntry(ziptype, StreamKind::kBbk, length1, size1);
  pieces[1].bytes = stream2;
  pieces[1].length = length2;
  pieces[1].entry = DirectoryEntry(ziptype, StreamKind::kSv, length2, size2);
  const HeaderLayout layout = LayOutDirectoryHeader(&header_, &pieces, HeaderAreaForStreams(2));
  return WriteOutput(layout, pieces);
}

bool BlackBoxFile::WriteOutput(const HeaderLayout& layout, const std::vector<StreamPiece>& pieces) {
  // Success leaves the output open; it is Close that commits it.
  if (WriteContainer(output_.file(), layout, pieces) && output_.file()->Flush()) return true;
  // What was written is no complete file; Close must not store it.
  output_.Discard();
  return false;
}

bool BlackBoxFile::CanAppend() const {
  if (directory_.IsFull()) return false;
  // The old streams are copied by their directory, never by a position
  // assumed from the header area, so no byte outside the buffer is read.
  for (const StreamEntry& entry : directory_.entries()) {
    const int64_t start = entry.offset;
    const int64_t end = entry.end;
    // The end may equal the buffer's size, as it is one past the last byte: in a 1000-byte buffer,
    // 241 to 1000 passes and 241 to 1001 does not.
    if (start < 0 || end < start || end > static_cast<int64_t>(buffer_.size())) return false;
  }
  return true;
}

bool BlackBoxFile::AppendStream(const uint8_t* stream, uint32_t length, uint32_t size,
                                StreamKind stream_kind, const char* path) {
  // A directory that cannot be copied leaves the file at path untouched.
  if (!CanAppend()) return false;
  FileReplacement output;
  if (!output.Create(path)) return false;
  // Commit runs only after the whole container has been written, so a failed write never replaces
  // the file at path.
  return AppendStreamTo(output.file(), stream, length, size, stream_kind) && output.Commit();
}

bool BlackBoxFile::AppendStreamTo(File* output, const uint8_t* stream, uint32_t length,
                                  uint32_t size, StreamKind stream_kind) {
  if (!CanAppend()) return false;
  std::vector<StreamPiece> pieces;
  for (const StreamEntry& entry : directory_.entries()) {
    StreamPiece piece;
    // The piece borrows its bytes from buffer_, which must stay unchanged until WriteContainer
    // returns.
    piece.bytes = buffer_.data() + entry.offset;
    // The copy length comes from the positions, not from stored_size: offset 241 and end 341 copy
    // 100 bytes. CanAppend has ruled out an end before the offset, which would wrap here.
    piece.length = static_cast<uint32_t>(entry.end - entry.offset);
    piece.entry = DirectoryEntry(ziptype, entry.kind, entry.stored_size, entry.decoded_size);
    pieces.push_back(piece);
  }
  StreamPiece added;
  added.bytes = stream;
  added.length = length;
  added.entry = DirectoryEntry(ziptype, stream_kind, length, size);
  pieces.push_back(added);

  // The header is built anew from the object's fields, so a key of the old header that
  // AddCommonHeaderKeys does not set is not carried over.
  Json::Value header(Json::objectValue);
  AddCommonHeaderKeys(&header);
  const HeaderLayout layout =
      LayOutDirectoryHeader(&header, &pieces, HeaderAreaForStreams(pieces.size()));
  if (!WriteContainer(output, layout, pieces)) return false;
  // The object's header and directory change only after the write succeeds. From here they
  // describe the new file, while buffer_ still holds the old one's bytes.
  header_ = header;
  directory_ = DirectoryFromFlow(Member(header_, "flow"));
  return true;
}

bool BlackBoxFile::Close() {
  // The commit result is kept rather than returned at once, so that file_ is closed and the buffer
  // released even when the commit fails. Having no open output counts as stored.
  const bool stored = !output_.is_open() || output_.Commit();
  const bool closed = file_.Close();
  buffer_.clear();
  buffer_.shrink_to_fit();
  return stored && closed;
}

}  // namespace bbkconv
