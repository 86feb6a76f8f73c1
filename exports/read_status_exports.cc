// The read exports of the status family: a bare stream, a file image, or a
// file on disk back into StatusRecord and the families it carries.
#include <cstdio>
#include <string>
#include <vector>

#include "bbkconv/read_exports.h"
#include "container/black_box_file.h"
#include "platform/export_guard.h"
#include "platform/log_line.h"
#include "reading/decoding_state.h"
#include "reading/read_steps.h"
#include "reading/status_file_read.h"
#include "reading/stream_drivers.h"

namespace bbkconv {
namespace {

// Reads status records, with the alarm, OBD and bus records they carry, from a bare stream, a file
// image or a file on disk. Each export goes through GuardedStatusRead, which gathers the host's
// vectors in a StatusTargets and passes it to the reader for that input. The readers differ in
// where the header and format selector come from and in how the time filter and the repeat guard
// are set. Those two are shared state outside the readers, so they are set before decoding. A
// container's status stream is taken from index 0.
constexpr char kTooLongBuffer[] = "Too long size bson buffer !";
constexpr char kHexMarker[] = "  HEX=";
// Buffers above this length are day-long streams, read with the guard that
// drops a record repeating the previous record's second.
constexpr int32_t kGuardedBufferLength = 0x9FFFFF;

// A file image's header texts, the input names cut to two bytes.
constexpr HeaderSlotCuts kFileImageCuts{23, 23, 30, 39, 15, 2};

// The cast to unsigned gives "%x" the type it needs, so 255 becomes "ff" and -1 becomes
// "ffffffff". A 32-bit value takes at most 8 digits, well within the 16 bytes.
std::string LowerHex(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%x", static_cast<unsigned>(value));
  return text;
}

// Holds the host's vectors for one call; a null alarm vector is replaced by
// a scratch vector whose records are dropped.
struct StatusTargets {
  StatusTargets(std::vector<StatusRecord>* status, int32_t* progress,
                std::vector<AlarmRecord>* alarms, std::vector<ObdRecord>* obd,
                std::vector<TransitBusRecord>* transit, std::vector<CarBusRecord>* car) {
    outputs.status = status;
    outputs.progress = progress;
    outputs.alarms = alarms != nullptr ? alarms : &scratch_alarms;
    outputs.obd = obd;
    outputs.transit = transit;
    outputs.car = car;
  }
  // Copying is ruled out because outputs.alarms may point at this object's own scratch_alarms; a
  // copy would keep pointing into the original.
  StatusTargets(const StatusTargets&) = delete;
  StatusTargets& operator=(const StatusTargets&) = delete;
  // Returns a copy with the header and format selector of one read filled in, leaving outputs as
  // it was. The copy still points at the same vectors, possibly the scratch one, so it must not
  // outlive this object.
  StatusStreamOutputs With(HeaderInfo* header, int32_t format_selector) const {
    StatusStreamOutputs copy = outputs;
    copy.header = header;
    copy.format_selector = format_selector;
    return copy;
  }

  std::vector<AlarmRecord> scratch_alarms;
  StatusStreamOutputs outputs;
};

// The length only decides whether the repeat guard is on; the decoder gets the stream pointer
// alone. With no container header to ask, the format selector is 0.
bool ReadStatusBuffer(const uint8_t* stream, int32_t length, const StatusTargets& targets,
                      const uint8_t* stop, HeaderInfo* info) {
  DecodeSession session;
  LastTimeGuard& guard = LastTime();
  // LastTime() returns a reference to state that outlives this call, so the guard is switched off
  // first. Otherwise a long buffer read earlier could leave it on for a short one.
  guard.active = 0;
  // The limit itself is still unguarded. The first guarded length is 10485760, logged in decimal
  // and as hex a00000.
  if (length > kGuardedBufferLength) {
    LogLine(kTooLongBuffer, length, kHexMarker, LowerHex(length));
    guard.active = 1;
  }
  return DecodeStatusStream(StreamBytes::Host(stream), targets.With(info, 0), stop);
}

// The image is parsed and extracted before the session opens, so a bad image returns false without
// touching the decoding state or info.
bool ReadStatusFileImage(const uint8_t* bytes, int32_t length, const StatusTargets& targets,
                         const uint8_t* stop, HeaderInfo* info) {
  BlackBoxFile file;
  if (!file.ParseHeader(bytes, length)) return false;
  ExtractedStream stream;
  if (!Extract(file, 0, &stream)) return false;
  DecodeSession session;
  SetTimeFilterFromHeader(file.st, file.et);
  // The decoder gets no header here, because info is filled from the file's own header below. The
  // result is kept in a variable so that this happens even when decoding fails.
  const bool decoded =
      DecodeStatusStream(stream.view(), targets.With(nullptr, file.FormatSelector()), stop);
  if (info != nullptr) OverwriteHeaderSlots(file, kFileImageCuts, info);
  return decoded;
}

// Here info goes to the decoder itself, unlike in the file image reader, and this function sets no
// time filter from the header. The format selector is asked for only once the file has loaded.
bool ReadStatusFile(const char* path, const StatusTargets& targets, const uint8_t* stop,
                    HeaderInfo* info) {
  DecodeSession session;
  BlackBoxFile file;
  if (!LoadFileLogged(path, &file)) return false;
  ExtractedStream stream;
  if (!ExtractLogged(file, 0, &stream)) {
    return false;
  }
  if (!HasBsonStorage(file)) return false;
  return DecodeStatusStream(stream.view(), targets.With(info, file.FormatSelector()), stop);
}

// Checks the one required vector, then reads under the export guard with the
// host's vectors gathered for the call.
template <typename Read>
bool GuardedStatusRead(std::vector<StatusRecord>* status, int32_t* progress,
                       std::vector<AlarmRecord>* alarms, std::vector<ObdRecord>* obd,
                       std::vector<TransitBusRecord>* transit, std::vector<CarBusRecord>* car,
                       Read&& read) {
  if (status == nullptr) return false;
  return GuardExport(false, [&] {
    // Built inside the guard and alive until the read returns, so the scratch alarm vector lasts
    // as long as the decoder may write to it.
    const StatusTargets targets(status, progress, alarms, obd, transit, car);
    return read(targets);
  });
}

}  // namespace
}  // namespace bbkconv

using bbkconv::GuardedStatusRead;
using bbkconv::StatusTargets;

BBKCONV_API bool ConvertJsonBuffToBBkStruct(const uint8_t* stream, int32_t length,
                                            std::vector<StatusRecord>* status, int32_t* progress,
                                            const uint8_t* stop, HeaderInfo* info,
                                            std::vector<AlarmRecord>* alarms,
                                            std::vector<ObdRecord>* obd,
                                            std::vector<TransitBusRecord>* transit,
                                            std::vector<CarBusRecord>* car) {
  return GuardedStatusRead(status, progress, alarms, obd, transit, car,
                           [&](const StatusTargets& targets) {
                             return bbkconv::ReadStatusBuffer(stream, length, targets, stop, info);
                           });
}

BBKCONV_API bool ConvertJsonFileBuffToBBkStruct(const uint8_t* file, int32_t length,
                                                std::vector<StatusRecord>* status,
                                                int32_t* progress, const uint8_t* stop,
                                                HeaderInfo* info, std::vector<AlarmRecord>* alarms,
                                                std::vector<ObdRecord>* obd,
                                                std::vector<TransitBusRecord>* transit,
                                                std::vector<CarBusRecord>* car) {
  return GuardedStatusRead(status, progress, alarms, obd, transit, car,
                           [&](const StatusTargets& targets) {
                             return bbkconv::ReadStatusFileImage(file, length, targets, stop, info);
                           });
}

BBKCONV_API bool ConvertJsonFileToBBkStruct(const std::string& path,
                                            std::vector<StatusRecord>* status, int32_t* progress,
                                            const uint8_t* stop, HeaderInfo* info,
                                            std::vector<AlarmRecord>* alarms,
                                            std::vector<ObdRecord>* obd,
                                            std::vector<TransitBusRecord>* transit,
                                            std::vector<CarBusRecord>* car) {
  return GuardedStatusRead(status, progress, alarms, obd, transit, car,
                           [&](const StatusTargets& targets) {
                             return bbkconv::ReadStatusFile(path.c_str(), targets, stop, info);
                           });
}

// The one export of this family that takes people and host ranges. It checks the path itself,
// before GuardedStatusRead checks the status vector.
BBKCONV_API bool ConvertJsonFileToBBkStructEx(
    const char* path, std::vector<StatusRecord>* status, int32_t* progress,
    std::vector<PinfoRecord>* people, const uint8_t* stop, const std::vector<TimeRange>* ranges,
    HeaderInfo* info, std::vector<AlarmRecord>* alarms, std::vector<ObdRecord>* obd,
    std::vector<TransitBusRecord>* transit, std::vector<CarBusRecord>* car) {
  if (path == nullptr) return false;
  return GuardedStatusRead(status, progress, alarms, obd, transit, car,
                           [&](const StatusTargets& targets) {
                             // The callee reports its problem through this argument, but the host
                             // gets only the bool, so the detail is dropped.
                             bbkconv::StatusFileProblem ignored;
                             // Passes outputs directly, without With(), so this function sets
                             // neither header nor format selector in it; info travels as a
                             // separate argument.
                             return bbkconv::ReadStatusFileEx(path, targets.outputs, people, stop,
                                                              ranges, info, &ignored);
                           });
}
