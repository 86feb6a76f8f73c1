// The read exports of the camera family: the compact status samples, camera
// events and alarms of one body-worn camera's stream, or of every camera
// stream of a file.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bbkconv/read_exports.h"
#include "container/black_box_file.h"
#include "platform/export_guard.h"
#include "platform/log_line.h"
#include "reading/decoding_state.h"
#include "reading/read_steps.h"
#include "reading/stream_drivers.h"
#include "records/fixed_text.h"

namespace bbkconv {
namespace {

// Reads compact camera records from a file on disk, a file image in memory or a bare stream. Each
// export refuses null output vectors, then runs one reader inside GuardExport, which answers false
// when memory runs out. Each reader opens a DecodeSession, sets the time filter from the host's
// ranges, finds and extracts the stream if its input is a container, and decodes into the host's
// vectors. The filter is state outside the readers, so it must be in place before decoding starts.
// Nothing here empties the vectors, so a false result does not promise that they are unchanged.
constexpr char kFileBegin[] = "ConvertJsonFileToBwcStruct() ";
constexpr char kFileImageBegin[] = "ConvertJsonFileBuffToBwcStruct() ";
constexpr char kBufferBegin[] = "ConvertJsonBuffToBwcStruct() ";
constexpr char kAllBegin[] = "ConvertJsonFileBuffToALLBwc() ";
// The longest camera id the writers store: the HeaderInfo slot less its NUL.
constexpr size_t kMaxCameraIdLength = sizeof(HeaderInfo::bwcId) - 1;

// Only pointers are gathered here, so the decoder writes straight into the host's vectors. The
// progress pointer is passed on as received; none of the exports checks it for null.
CompactStreamOutputs Outputs(std::vector<CompactStatusRecord>* status,
                             std::vector<BwcEventRecord>* events, std::vector<AlarmRecord>* alarms,
                             int32_t* progress) {
  CompactStreamOutputs out;
  out.status = status;
  out.events = events;
  out.alarms = alarms;
  out.progress = progress;
  return out;
}

// The filter outlives this call, so null ranges clear it explicitly instead of leaving whatever
// was set before. An empty vector is not treated as null: it is handed on as a set of ranges.
void SetHostRanges(const std::vector<TimeRange>* ranges) {
  if (ranges != nullptr) {
    SetTimeFilterRanges(*ranges);
  } else {
    ClearTimeFilter();
  }
}

// Looks the camera up before extracting anything, so a file without this camera gives true and
// adds no records. A file that cannot be loaded or extracted gives false.
bool ReadCameraFile(const char* path, const char* bwc_id, const CompactStreamOutputs& out,
                    const uint8_t* stop, const std::vector<TimeRange>* ranges) {
  LogLine(kFileBegin, path, bwc_id);
  DecodeSession session;
  SetHostRanges(ranges);
  BlackBoxFile file;
  if (!LoadFileLogged(path, &file)) return false;
  const int32_t index = file.FindStream(StreamKind::kBwc, bwc_id);
  if (index < 0) return true;  // this camera recorded nothing in the file
  ExtractedStream stream;
  if (!ExtractLogged(file, index, &stream)) {
    return false;
  }
  // The storage check comes after extraction, so a file that fails both ends at the extraction
  // step, which has its own logging.
  if (!HasBsonStorage(file)) return false;
  return DecodeCompactStream(stream.view(), out, stop);
}

// The first of the 20 directory slots whose camera id is bwc_id; stream 0
// when none is. The slots past the directory hold the empty id, so an empty
// bwc_id in a directory with room left names the first of them, which holds
// no stream.
int32_t CameraStreamOrFirst(const BlackBoxFile& file, const char* bwc_id) {
  const Directory& directory = file.directory();
  for (int32_t j = 0; j < directory.count(); ++j) {
    if (directory.entry(j).camera_id == bwc_id) return j;
  }
  // With 3 entries, none of them with an empty id, an empty bwc_id gives 3, the first slot past
  // the directory. With a full directory it gives 0, as any unknown id does. An entry that itself
  // has an empty id was already returned by the loop.
  if (*bwc_id == '\0' && !directory.IsFull()) return directory.count();
  return 0;
}

// Differs from ReadCameraFile on an unknown id: stream 0 is decoded in its place, where the file
// reader returns true with nothing read. The bwc_id must not be null, since it is compared and
// dereferenced during the lookup.
bool ReadCameraFileImage(const uint8_t* bytes, int32_t length, const char* bwc_id,
                         const CompactStreamOutputs& out, const uint8_t* stop,
                         const std::vector<TimeRange>* ranges) {
  LogLine(kFileImageBegin, bwc_id);
  DecodeSession session;
  SetHostRanges(ranges);
  BlackBoxFile file;
  if (!file.ParseHeader(bytes, length)) return false;
  ExtractedStream stream;
  if (!Extract(file, CameraStreamOrFirst(file, bwc_id), &stream)) return false;
  // The header's st and et are known only after ParseHeader has succeeded, and they are applied
  // after the host's ranges. ReadCameraFile has no such step and filters by the host's ranges
  // alone.
  SetTimeFilterFromHeader(file.st, file.et);
  return DecodeCompactStream(stream.view(), out, stop);
}

bool ReadCameraBuffer(const uint8_t* stream, const CompactStreamOutputs& out, const uint8_t* stop,
                      const std::vector<TimeRange>* ranges) {
  LogLine(kBufferBegin);
  DecodeSession session;
  SetHostRanges(ranges);
  return DecodeCompactStream(StreamBytes::Host(stream), out, stop);
}

// Here status, events, alarms and ids are arrays with one element for each directory entry that
// has a camera id, and the host must supply enough of them. One progress pointer serves all the
// cameras in turn.
bool ReadAllCameras(const uint8_t* bytes, int32_t length, std::vector<CompactStatusRecord>* status,
                    std::vector<BwcEventRecord>* events, std::vector<AlarmRecord>* alarms,
                    char** ids, int32_t* progress, const uint8_t* stop,
                    const std::vector<TimeRange>* ranges) {
  // The ids are outputs and not filled yet, so the cast makes the log show the address of the
  // array.
  LogLine(kAllBegin, static_cast<const void*>(ids));
  DecodeSession session;
  SetHostRanges(ranges);
  BlackBoxFile file;
  if (!file.ParseHeader(bytes, length)) return false;
  SetTimeFilterFromHeader(file.st, file.et);
  bool result = false;
  int camera = 0;
  for (int32_t j = 0; j < file.directory().count(); ++j) {
    const std::string& id = file.directory().entry(j).camera_id;
    // Unnamed entries take no place in the host's arrays. For directory ids "A", "" and "B", A
    // goes to element 0 and B to element 1, although B's stream index is 2.
    if (id.empty()) continue;
    // The host's id buffers are sized for the longest id a writer stores; a
    // longer id from a damaged file is cut rather than overrun them.
    const size_t id_length = std::min(id.size(), kMaxCameraIdLength);
    std::memcpy(ids[camera], id.data(), id_length);
    // The terminator goes at most to index kMaxCameraIdLength, so each id buffer needs
    // sizeof(HeaderInfo::bwcId) bytes.
    ids[camera][id_length] = '\0';
    ExtractedStream stream;
    if (Extract(file, j, &stream)) {
      result = DecodeCompactStream(
          stream.view(), Outputs(&status[camera], &events[camera], &alarms[camera], progress),
          stop);
    }
    // Advances even when extraction failed, because the id is already written. That camera keeps
    // its element with no records added, and later ids stay level with their vectors.
    ++camera;
  }
  // Holds the decode result of the last stream that could be extracted, or false when there was
  // none. It does not sum up all the cameras.
  return result;
}

}  // namespace
}  // namespace bbkconv

using bbkconv::GuardExport;
using bbkconv::Outputs;

BBKCONV_API bool ConvertJsonFileToBwcStruct(const char* path,
                                            std::vector<CompactStatusRecord>* status,
                                            std::vector<BwcEventRecord>* events,
                                            std::vector<AlarmRecord>* alarms, const char* bwc_id,
                                            int32_t* progress, const uint8_t* stop,
                                            const std::vector<TimeRange>* ranges) {
  if (path == nullptr || status == nullptr || events == nullptr || alarms == nullptr) return false;
  // A null id becomes the empty text, so the reader can log and compare it without a null check of
  // its own.
  const char* id = bwc_id != nullptr ? bwc_id : "";
  return GuardExport(false, [&] {
    return bbkconv::ReadCameraFile(path, id, Outputs(status, events, alarms, progress), stop,
                                   ranges);
  });
}

BBKCONV_API bool ConvertJsonFileBuffToBwcStruct(
    const uint8_t* file, int32_t length, std::vector<CompactStatusRecord>* status,
    std::vector<BwcEventRecord>* events, std::vector<AlarmRecord>* alarms, const char* bwc_id,
    int32_t* progress, const uint8_t* stop, const std::vector<TimeRange>* ranges) {
  if (status == nullptr || events == nullptr || alarms == nullptr) return false;
  const char* id = bwc_id != nullptr ? bwc_id : "";
  return GuardExport(false, [&] {
    return bbkconv::ReadCameraFileImage(file, length, id, Outputs(status, events, alarms, progress),
                                        stop, ranges);
  });
}

// The length goes unused: the reader builds its view from the pointer alone.
BBKCONV_API bool ConvertJsonBuffToBwcStruct(const uint8_t* stream, int32_t /*length*/,
                                            std::vector<CompactStatusRecord>* status,
                                            std::vector<BwcEventRecord>* events,
                                            std::vector<AlarmRecord>* alarms, int32_t* progress,
                                            const uint8_t* stop,
                                            const std::vector<TimeRange>* ranges) {
  if (status == nullptr || events == nullptr || alarms == nullptr) return false;
  return GuardExport(false, [&] {
    return bbkconv::ReadCameraBuffer(stream, Outputs(status, events, alarms, progress), stop,
                                     ranges);
  });
}

BBKCONV_API bool ConvertJsonFileBuffToALLBwc(const uint8_t* file, int32_t length,
                                             std::vector<CompactStatusRecord>* status,
                                             std::vector<BwcEventRecord>* events,
                                             std::vector<AlarmRecord>* alarms, char** ids,
                                             int32_t* progress, const uint8_t* stop,
                                             const std::vector<TimeRange>* ranges) {
  if (status == nullptr || events == nullptr || alarms == nullptr || ids == nullptr) return false;
  return GuardExport(false, [&] {
    return bbkconv::ReadAllCameras(file, length, status, events, alarms, ids, progress, stop,
                                   ranges);
  });
}
