// Putting one stream into an existing black-box file: replace the stream of
// the same kind and BWC id when the new one is larger, keep the file when it
// is not, append the stream when there is none. The old streams are taken
// from their own directory positions, checked against the file, so files
// whose header area grew or that hold bytes after their last stream are
// rewritten correctly.
#include "container/stream_replace.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "container/black_box_file.h"
#include "container/file_layout.h"
#include "container/header_reader.h"
#include "platform/file.h"
#include "platform/file_replacement.h"
#include "platform/last_error.h"
#include "platform/log_line.h"

namespace bbkconv {
namespace {

constexpr char kNoDirectoryToMerge[] = "No stream directory to merge into! ";
constexpr char kNoNeedCover[] = "no need cover";
constexpr char kWriteHeaderFailed[] = "write json header failed";

enum class MergeAction { kReplace, kKeep, kAppend };

MergeAction DecideMerge(int32_t found, int32_t found_bsize, int32_t size) {
  if (found < 0) return MergeAction::kAppend;
  return found_bsize < size ? MergeAction::kReplace : MergeAction::kKeep;
}

bool IsMissingFileError(int error) { return error == ENOENT; }

bool TakesDeviceFieldsForCamera(const FormatVersion& version, const std::string& bwc_id) {
  return !bwc_id.empty() && version.HasDeviceFields();
}

}  // namespace

int64_t FileSize(const char* path) {
  File file;
  if (!file.OpenForReading(path)) return 0;
  const int64_t length = file.Length();
  return length > 0 ? length : 0;
}

bool FileExistsNonEmpty(const char* path) {
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) return false;
  // A file that exists but cannot be measured may hold content: taking it
  // for empty would have the writer truncate it.
  File file;
  if (!file.OpenForReading(path)) return true;
  return file.Length() != 0;
}

bool BlackBoxFile::MergeStreamIntoFile(const uint8_t* stream, int32_t length, int32_t size,
                                       const char* path, StreamKind stream_kind,
                                       const std::string& bwc_id) {
  if (MergeIntoOutput(stream, length, size, path, stream_kind, bwc_id)) return true;
  output_.Discard();
  return false;
}

bool BlackBoxFile::MergeIntoOutput(const uint8_t* stream, int32_t length, int32_t size,
                                   const char* path, StreamKind stream_kind,
                                   const std::string& bwc_id) {
  // An output the object holds is the file as this call finds it: a new
  // file not yet stored, or an earlier merge's result.
  const bool rewrites_output = output_.is_open();
  File input;
  File* former = output_.file();
  if (!rewrites_output) {
    // Only a file that is missing or empty is written whole. One that
    // exists but cannot be opened is refused: writing through the object's
    // output would replace a file the caller just finished with this stream
    // alone.
    const bool opened = input.OpenForReading(path);
    if (!opened && !IsMissingFileError(LastErrorCode())) return false;
    if (!opened) {
      return FinishSingle(stream, static_cast<uint32_t>(length), static_cast<uint32_t>(size),
                          bwc_id);
    }
    former = &input;
  }
  const int64_t former_length = former->Length();
  if (former_length == 0) {
    return FinishSingle(stream, static_cast<uint32_t>(length), static_cast<uint32_t>(size), bwc_id);
  }
  // The output was written by this object: not finding its length is a
  // failing file, not a file of unknown size.
  if (rewrites_output && former_length < 0) return false;
  // The former content stays in this private copy until the rewrite ends.
  std::vector<uint8_t> old;
  if (!ReadWholeFile(former, &old)) return false;
  Json::Value old_header;
  if (!ParseHeaderText(old.data(), old.size(), &old_header)) return false;

  TakeIdentity(old_header);
  const FormatVersion format = format_version();
  if (TakesDeviceFieldsForCamera(format, bwc_id)) {
    TakeDeviceFields(old_header);
    bwc = StringOrEmpty(Member(old_header, "bwc"));
  }
  if (!format.HasDirectory()) {
    // Without a directory nothing says where the old stream ends.
    LogLine(kNoDirectoryToMerge, path);
    return false;
  }
  Directory read;
  if (!ReadDirectory(old_header, &ziptype, &read)) return false;
  if (!DirectoryFitsFile(read, old.data(), old.size())) return false;
  directory_ = std::move(read);
  input.Close();

  // A file that cannot be replaced is refused before anything is decided.
  if (!rewrites_output && !output_.Create(path)) return false;
  BuildHeaderValue();
  // The decision looks the entry up once more, so a missing entry is
  // reported twice.
  FindStream(stream_kind, bwc_id);
  const int32_t found = FindStream(stream_kind, bwc_id);
  const MergeAction action =
      DecideMerge(found, found >= 0 ? directory_.entry(found).decoded_size : 0, size);
  if (action == MergeAction::kKeep) {
    LogLine(kNoNeedCover);
    // The output held stays as it is; one opened here is not needed.
    if (!rewrites_output) output_.Discard();
    return true;
  }
  if (action == MergeAction::kAppend && directory_.IsFull()) return false;

  // Each old stream is the stored bytes at its own offset, as a reader reads
  // it; the new positions follow from the new header area.
  std::vector<StreamPiece> pieces;
  for (int32_t k = 0; k < directory_.count(); ++k) {
    const StreamEntry& entry = directory_.entry(k);
    StreamPiece piece;
    if (action == MergeAction::kReplace && k == found) {
      piece.bytes = stream;
      piece.length = static_cast<uint32_t>(length);
      piece.entry = DirectoryEntry(ziptype, entry.kind, length, size);
      piece.entry["bwc"] = bwc_id;
    } else {
      piece.bytes = old.data() + entry.offset;
      piece.length = static_cast<uint32_t>(entry.stored_size);
      piece.entry = DirectoryEntry(ziptype, entry.kind, entry.stored_size, entry.decoded_size);
      piece.entry["bwc"] = entry.camera_id;
    }
    pieces.push_back(piece);
  }
  if (action == MergeAction::kAppend) {
    StreamPiece added;
    added.bytes = stream;
    added.length = static_cast<uint32_t>(length);
    added.entry = DirectoryEntry(ziptype, stream_kind, length, size);
    added.entry["bwc"] = bwc_id;
    pieces.push_back(added);
  }

  const HeaderLayout layout =
      LayOutDirectoryHeader(&header_, &pieces, HeaderAreaForStreams(pieces.size()));
  if (rewrites_output && !output_.file()->Truncate()) return false;
  if (!WriteHeaderText(output_.file(), layout)) {
    LogLine(kWriteHeaderFailed);
    return false;
  }
  if (!WriteAfterHeaderText(output_.file(), layout, pieces)) return false;
  if (!rewrites_output && !hold_merges_ && !output_.Commit()) return false;
  directory_ = DirectoryFromFlow(Member(header_, "flow"));
  return true;
}

}  // namespace bbkconv
