#include "reading/stream_drivers.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bbkconv/cbson.h"
#include "document/bson_view.h"
#include "platform/log_line.h"
#include "reading/decode_contexts.h"
#include "reading/decoding_state.h"
#include "reading/personnel_decoder.h"
#include "reading/status_decoder.h"
#include "records/header_texts_decoder.h"

namespace bbkconv {
namespace {

constexpr char kBeginStatus[] = "Begin convert Bson-> bbk! g_timelist size:";
constexpr char kBeginPersonnel[] = "Begin convert Bson-> sv!";
constexpr char kReadBsonFailed[] = "Read bson failed!";
constexpr char kMemoryNotEnough[] = "Memory not enough!";
constexpr char kAlarmCount[] = "ConvertBsonToBBkStruct alarm count size=";
// A decoded stream's declared size never exceeds what it holds, so the
// accessor reads only bytes that exist.
bool FitsHeldBytes(const StreamBytes& stream) {
  return stream.held < 0 || IsDocumentWithin(stream.data, stream.held);
}

// The document of a stream that LoadStream loaded: the accessor trusts its
// declared size.
DocumentBytes LoadedDocument(const StreamBytes& stream) {
  return DocumentBytes{stream.data, static_cast<uint32_t>(DeclaredSize(stream.data))};
}

}  // namespace

std::unique_ptr<CBson> LoadStream(const StreamBytes& stream) {
  std::unique_ptr<CBson> accessor(CreateBson());
  if (accessor == nullptr) {
    LogLine(kMemoryNotEnough);
    return nullptr;
  }
  if (stream.data == nullptr || !FitsHeldBytes(stream) || !accessor->LoadBuffer(stream.data, 0)) {
    LogLine(kReadBsonFailed);
    return nullptr;
  }
  return accessor;
}

namespace {

// Room for the records a stream can add, so that a day of records is
// appended without moving the vector again and again. Only a capacity: a
// count too large for memory, or above the limit, leaves the vector to grow
// as it goes.
constexpr int32_t kMaxReservedRecords = 1 << 20;

template <typename Record>
void ReserveForItems(int32_t items, std::vector<Record>* records) {
  if (items <= 0 || items > kMaxReservedRecords) return;
  try {
    records->reserve(records->size() + static_cast<size_t>(items));
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

bool WalkStreamArray(const StreamBytes& stream, const char* array, ForEachCallback item_decoder,
                     uintptr_t user, const uint8_t* stop) {
  std::unique_ptr<CBson> accessor = LoadStream(stream);
  if (accessor == nullptr) return false;
  LastCaEntryTime().clear();
  accessor->ForEach(array, item_decoder, user, stop);
  return true;
}

namespace {

// The walk of "bson" that both status drivers make, with the context the
// item decoder fills: its progress total is the array's count, and the
// host's status vector gets room for that many records.
template <typename Context>
bool DecodeStatusArray(const StreamBytes& stream, ForEachCallback item_decoder, Context* context,
                       const uint8_t* stop) {
  LogLine(kBeginStatus, TimeFilterSize());
  std::unique_ptr<CBson> accessor = LoadStream(stream);
  if (accessor == nullptr) return false;
  context->progress.total = accessor->GetCount("bson");
  ReserveForItems(context->progress.total, context->status_out);
  accessor->ForEach("bson", item_decoder, reinterpret_cast<uintptr_t>(context), stop);
  LogLine(kAlarmCount, context->alarm_out->size());
  return true;
}

}  // namespace

bool DecodeStatusStream(const StreamBytes& stream, const StatusStreamOutputs& out,
                        const uint8_t* stop) {
  StatusDecodeContext context;
  context.status_out = out.status;
  context.progress.progress = out.progress;
  context.format_selector = out.format_selector;
  context.alarm_out = out.alarms;
  context.obd_out = out.obd;
  context.can_out = out.transit;
  context.hkcan_out = out.car;
  if (!DecodeStatusArray(stream, &DecodeStatusRecord, &context, stop)) return false;
  if (out.header != nullptr) DecodeHeaderTexts(LoadedDocument(stream), out.header);
  return true;
}

bool DecodeCompactStream(const StreamBytes& stream, const CompactStreamOutputs& out,
                         const uint8_t* stop) {
  CompactDecodeContext context;
  context.status_out = out.status;
  context.progress.progress = out.progress;
  context.alarm_out = out.alarms;
  context.bwc_out = out.events;
  return DecodeStatusArray(stream, &DecodeCompactStatusRecord, &context, stop);
}

bool DecodePersonnelStream(const StreamBytes& stream, std::vector<PinfoRecord>* people,
                           const uint8_t* stop) {
  LogLine(kBeginPersonnel);
  return WalkStreamArray(stream, "pinfo", &DecodePersonnelItem, reinterpret_cast<uintptr_t>(people),
                         stop);
}

}  // namespace bbkconv
