// bbk_salvage_file: what can still be read from a damaged file, written as
// a new, valid file, and counted through the cursors that read it.
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "capi/error.h"
#include "capi/file_input.h"
#include "capi/record_cursor.h"
#include "capi/salvage_streams.h"
#include "container/black_box_file.h"
#include "container/file_layout.h"
#include "container/gzip_codec.h"
#include "container/header_reader.h"
#include "container/header_text.h"
#include "platform/file_replacement.h"

namespace bbkconv {
namespace {

// Both the damage marking in FamiliesOf and the counting in CountSaved read these lists, so a
// family added here is covered by the two together.
constexpr int kStatusFamilies[] = {BBK_RECORDS_STATUS, BBK_RECORDS_ALARM, BBK_RECORDS_TRANSIT_BUS,
                                   BBK_RECORDS_CAR_BUS, BBK_RECORDS_OBD};
constexpr int kCameraFamilies[] = {BBK_RECORDS_CAMERA_STATUS, BBK_RECORDS_CAMERA_EVENT,
                                   BBK_RECORDS_CAMERA_ALARM};

// Null options stand for the defaults. struct_size is checked before compression_level is read,
// since a shorter struct might not hold that field. On an error *level keeps its old value.
CStatus TakeSalvageOptions(const bbk_salvage_options_t* options, int* level) {
  const bbk_salvage_options_t defaults = BBK_SALVAGE_OPTIONS_INIT;
  if (options == nullptr) options = &defaults;
  if (options->struct_size < sizeof(bbk_salvage_options_t)) {
    return CStatus::Error(BBK_EINVAL,
                          "options->struct_size is less than sizeof(bbk_salvage_options_t)");
  }
  if (!IsCompressionLevel(options->compression_level)) {
    return CStatus::Error(
        BBK_EINVAL,
        "compression level " + std::to_string(options->compression_level) + " is outside -1 to 9");
  }
  *level = options->compression_level;
  return CStatus::Ok();
}

// The families each stream kind carries; none for a kind readers ignore.
std::vector<int> FamiliesOf(StreamKind kind) {
  switch (kind) {
    case StreamKind::kUnnamed:
    case StreamKind::kBbk: return {std::begin(kStatusFamilies), std::end(kStatusFamilies)};
    case StreamKind::kSv: return {BBK_RECORDS_PERSONNEL};
    case StreamKind::kBwc: return {std::begin(kCameraFamilies), std::end(kCameraFamilies)};
  }
  return {};
}

// The file image of the kept streams, with the damaged file's header.
std::vector<uint8_t> LayOutImage(const SalvageHeader& header,
                                 const std::vector<SalvagedStream>& streams) {
  // A copy, because LayOutDirectoryHeader gets a pointer to the value, while flow below refers
  // into header.value.
  Json::Value value = header.value;
  std::vector<StreamPiece> pieces;
  const Json::Value& flow = Member(header.value, "flow");
  // i indexes streams and flow alike, but pieces holds the kept streams only: with streams 0 and 2
  // kept, pieces[1] is built from flow's entry 2.
  for (size_t i = 0; i < streams.size(); ++i) {
    const SalvagedStream& stream = streams[i];
    if (!stream.kept) continue;
    StreamPiece piece;
    // The piece only borrows these bytes. They belong to the file image held by Salvage or to the
    // stream's rebuilt vector, and both outlive this call.
    piece.bytes = stream.stored;
    piece.length = stream.stored_length;
    piece.entry = header.has_directory ? Element(flow, static_cast<Json::ArrayIndex>(i))
                                       : Json::Value(Json::objectValue);
    // Only the sizes are overwritten, so a directory entry keeps its other members. The sizes must
    // be renewed because a rebuilt stream seldom has the lengths the old header declares.
    piece.entry["assize"] = static_cast<Json::Int64>(stream.stored_length);
    piece.entry["bsize"] = static_cast<Json::Int64>(stream.decoded_size);
    pieces.push_back(piece);
  }
  HeaderLayout layout;
  if (header.has_directory) {
    // The header area is sized by the number of kept streams, so all pieces must be collected
    // before this call.
    layout = LayOutDirectoryHeader(&value, &pieces, HeaderAreaForStreams(pieces.size()));
  } else {
    // A version 1.0.0 file keeps its one stream, sized at the top level,
    // right after the header's NUL.
    value["assize"] = pieces[0].entry["assize"];
    // pieces[0] exists because Salvage returns an error before the layout when no stream was kept.
    value["bsize"] = pieces[0].entry["bsize"];
    layout.text = SerializeHeader(value);
    layout.area = layout.text.size();
  }
  std::vector<uint8_t> image(layout.text.begin(), layout.text.end());
  // A text of 180 bytes in an area of 200 leaves bytes 180 to 200 zero, and the first stream
  // starts at offset 201. For version 1.0.0 the area equals the text, so just the one NUL is
  // added.
  image.resize(layout.area + 1, 0);  // the padding and the separator
  for (const StreamPiece& piece : pieces)
    image.insert(image.end(), piece.bytes, piece.bytes + piece.length);
  return image;
}

// Adds the records of families (a set of one stream's) that one cursor hands
// out to counts, by family; nothing when the file has no such stream.
void CountRecords(const BlackBoxFile& file, unsigned families, const char* camera_id,
                  int64_t* counts) {
  RecordCursor cursor;
  if (cursor.Open(file, families, camera_id, nullptr).code != BBK_OK) return;
  // The loop stops at the first code other than BBK_OK, whether that is the end or an error.
  // Records handed out before it stay counted.
  RecordCursor::Place place;
  while (cursor.Next(&place).code == BBK_OK) ++counts[place.family];
}

unsigned FamilySet(const int* begin, const int* end) {
  unsigned set = 0;
  for (const int* family = begin; family != end; ++family) set |= BBK_FAMILY_BIT(*family);
  return set;
}

// REQUIRES: summary->records_saved holds zeros.
void CountSaved(const std::vector<uint8_t>& image, bbk_salvage_summary_t* summary) {
  // The image is parsed back before it is written, so the counts come from the very bytes the
  // output will hold. If its header does not parse, the counts stay zero.
  BlackBoxFile file;
  if (!file.ParseHeader(image.data(), static_cast<int32_t>(image.size()))) return;
  int64_t* counts = summary->records_saved;
  CountRecords(file, FamilySet(std::begin(kStatusFamilies), std::end(kStatusFamilies)), nullptr,
               counts);
  CountRecords(file, BBK_FAMILY_BIT(BBK_RECORDS_PERSONNEL), nullptr, counts);
  const unsigned camera_families =
      FamilySet(std::begin(kCameraFamilies), std::end(kCameraFamilies));
  std::set<std::string> cameras;
  for (const StreamEntry& entry : file.directory().entries()) {
    // insert reports false for an id already seen, so a camera with two streams is counted once
    // and not twice.
    if (entry.kind != StreamKind::kBwc || !cameras.insert(entry.camera_id).second) continue;
    CountRecords(file, camera_families, entry.camera_id.c_str(), counts);
  }
}

void Summarize(const SalvageHeader& header, const std::vector<SalvagedStream>& streams,
               bbk_salvage_summary_t* summary) {
  // This also zeroes records_saved, which CountSaved relies on, so Summarize has to run before it.
  std::memset(summary, 0, sizeof(*summary));
  summary->stream_count = header.directory.count();
  for (int32_t i = 0; i < header.directory.count(); ++i) {
    const SalvagedStream& stream = streams[static_cast<size_t>(i)];
    if (stream.kept) ++summary->streams_saved;
    // A stream can be both saved and damaged: a rebuilt one counts in both totals, an intact one
    // only as saved, and one without any saved record only as damaged.
    if (!stream.damaged) continue;
    ++summary->damaged_stream_count;
    summary->damaged_streams |= 1u << i;
    for (int family : FamiliesOf(header.directory.entry(i).kind)) {
      // The damaged bytes do not tell how many records are gone, so the family gets a marker in
      // place of a number, even when records_saved shows some of its records.
      summary->records_lost[family] = BBK_SALVAGE_UNKNOWN;
    }
  }
}

CStatus WriteImage(const char* path, const std::vector<uint8_t>& image) {
  FileReplacement output;
  if (!output.Create(path)) return SystemError("cannot open", path, errno);
  // The order of the two tests matters: a short write ends the expression, so Commit is called
  // only once the whole image has been written.
  if (output.file()->WriteAll(image.data(), image.size()) != image.size() || !output.Commit()) {
    return SystemError("cannot write", path, errno);
  }
  return CStatus::Ok();
}

// Nothing is written until every stream has been dealt with and the image counted, and *summary is
// set only after the write succeeds, so a failed call leaves the caller's summary as it was.
CStatus Salvage(const char* input, const char* output, int level, bbk_salvage_summary_t* summary) {
  std::vector<uint8_t> bytes;
  CStatus status = ReadFileImage(input, &bytes);
  if (status.code != BBK_OK) return status;
  SalvageHeader header;
  status = ReadSalvageHeader(bytes.data(), bytes.size(), input, &header);
  if (status.code != BBK_OK) return status;
  // One slot for each directory entry, kept or not, so that an index means the same stream here,
  // in LayOutImage and in Summarize.
  std::vector<SalvagedStream> streams(static_cast<size_t>(header.directory.count()));
  bool any_kept = false;
  for (int32_t i = 0; i < header.directory.count(); ++i) {
    SalvagedStream* stream = &streams[static_cast<size_t>(i)];
    status = SalvageStream(bytes.data(), bytes.size(), header.directory.entry(i), header.ziptype,
                           level, stream);
    // Damage alone does not end the loop: a stream without saved records comes back as BBK_OK with
    // kept false. An error here means that a rebuilt stream could not be compressed.
    if (status.code != BBK_OK) return status;
    any_kept = any_kept || stream->kept;
  }
  if (!any_kept) {
    return CStatus::Error(BBK_ECORRUPT, "no stream of " + std::string(input) + " could be saved");
  }
  const std::vector<uint8_t> image = LayOutImage(header, streams);
  bbk_salvage_summary_t counted;
  Summarize(header, streams, &counted);
  CountSaved(image, &counted);
  status = WriteImage(output, image);
  if (status.code != BBK_OK) return status;
  if (summary != nullptr) *summary = counted;
  return CStatus::Ok();
}

}  // namespace
}  // namespace bbkconv

extern "C" BBK_API int bbk_salvage_file(const char* input, const char* output,
                                        const bbk_salvage_options_t* options,
                                        bbk_salvage_summary_t* summary, bbk_error_t* error) {
  if (input == nullptr) return bbkconv::ReportNull("input", error);
  if (output == nullptr) return bbkconv::ReportNull("output", error);
  return bbkconv::RunAtBoundary(error, [&] {
    int level = 0;
    bbkconv::CStatus status = bbkconv::TakeSalvageOptions(options, &level);
    if (status.code != BBK_OK) return status;
    return bbkconv::Salvage(input, output, level, summary);
  });
}
