/*
 * Hands out a stream's records one per call. Open settles the families, options and stream,
 * decompresses it, finds the array of documents and points the decoders at the vectors of batch_.
 * Next gives out what is left in batch_ and, once that is used up, clears it and decodes one more
 * document into it, so a record's place holds only until the following call. The decoders use
 * state of the calling thread, which DecodeScope sets up for the call and from which it saves the
 * personnel time afterwards.
 */
#include "capi/record_cursor.h"

#include <utility>

#include "capi/last_time_guard_off.h"
#include "container/file_format.h"
#include "document/my_cbson.h"
#include "reading/decoding_state.h"
#include "reading/info_drivers.h"
#include "reading/personnel_decoder.h"
#include "reading/status_decoder.h"
#include "reading/stream_drivers.h"

namespace bbkconv {
namespace {

constexpr char kStatusArray[] = "bson";
constexpr char kPersonnelArray[] = "pinfo";

constexpr unsigned kPersonnelFamilies = BBK_FAMILY_BIT(BBK_RECORDS_PERSONNEL);

// The order in which one document's records are handed out.
constexpr int kHandOutOrder[] = {
    BBK_RECORDS_STATUS,       BBK_RECORDS_CAMERA_STATUS,
    BBK_RECORDS_ALARM,        BBK_RECORDS_CAMERA_ALARM,
    BBK_RECORDS_TRANSIT_BUS,  BBK_RECORDS_CAR_BUS,
    BBK_RECORDS_OBD,          BBK_RECORDS_PERSONNEL,
    BBK_RECORDS_CAMERA_EVENT, BBK_RECORDS_STATUS_CAMERA_EVENT,
};
constexpr size_t kFamilyOrderLength = sizeof(kHandOutOrder) / sizeof(kHandOutOrder[0]);

// True when families has no bit outside set: 0b101 is not within 0b001. An empty families is
// within any set, so TakeFamilies refuses 0 before it asks.
bool IsWithin(unsigned families, unsigned set) { return (families & ~set) == 0; }

// The one family of a set of one, or 0.
int SoleFamily(unsigned families) {
  for (const int family : kHandOutOrder) {
    if (families == BBK_FAMILY_BIT(family)) return family;
  }
  return 0;
}

}  // namespace

// The decoders consult the calling thread's session, so each call brings the
// cursor's filter and personnel state to whichever thread it runs on, and
// takes the personnel state back when it returns.
class RecordCursor::DecodeScope {
 public:
  // The time is moved, not copied, so until the scope ends the cursor's own string must not be
  // read.
  explicit DecodeScope(RecordCursor* cursor) : cursor_(cursor) {
    session_.filter().SetRanges(cursor_->ranges_);
    LastCaEntryTime() = std::move(cursor_->last_ca_entry_time_);
  }
  // This body runs before session_ and guard_off_ are destroyed, so the time is taken back while
  // the session is still in place.
  ~DecodeScope() { cursor_->last_ca_entry_time_ = std::move(LastCaEntryTime()); }
  DecodeScope(const DecodeScope&) = delete;
  DecodeScope& operator=(const DecodeScope&) = delete;

 private:
  RecordCursor* cursor_;
  DecodeSession session_;
  LastTimeGuardOff guard_off_;
};

CStatus RecordCursor::TakeFamilies(unsigned families) {
  if (families == 0) return CStatus::Error(BBK_EINVAL, "no record family is asked for");
  // The first matching test wins. The last one only picks the message: known families of different
  // streams, or a bit that belongs to none.
  if (IsWithin(families, BBK_STATUS_STREAM_FAMILIES)) {
    source_ = Source::kStatus;
  } else if (IsWithin(families, BBK_CAMERA_STREAM_FAMILIES)) {
    source_ = Source::kCamera;
  } else if (families == kPersonnelFamilies) {
    source_ = Source::kPersonnel;
  } else if (IsWithin(families, BBK_STATUS_STREAM_FAMILIES | BBK_CAMERA_STREAM_FAMILIES |
                                    kPersonnelFamilies)) {
    return CStatus::Error(BBK_EINVAL, "the record families asked for are in more than one stream");
  } else {
    return CStatus::Error(BBK_EINVAL,
                          "unknown record family in the set " + std::to_string(families));
  }
  families_ = families;
  family_ = SoleFamily(families);
  return CStatus::Ok();
}

CStatus RecordCursor::TakeOptions(const bbk_read_options_t* options) {
  if (options == nullptr) return CStatus::Ok();
  // Tested before the other members are read, as a struct smaller than this one may lack some of
  // them. A larger one is accepted.
  if (options->struct_size < sizeof(bbk_read_options_t)) {
    return CStatus::Error(BBK_EINVAL,
                          "options->struct_size is less than sizeof(bbk_read_options_t)");
  }
  if (options->time_range_count != 0 && options->time_ranges == nullptr) {
    return CStatus::Error(BBK_EINVAL, "options->time_ranges is NULL with a count");
  }
  // The ranges are copied, so the host's array is needed only during Open; the stop flag and
  // progress_user are kept as pointers and must stay valid as long as Next is called.
  ranges_.reserve(options->time_range_count);
  for (size_t i = 0; i < options->time_range_count; ++i) {
    ranges_.push_back(
        TimeRange{options->time_ranges[i].start_time_key, options->time_ranges[i].end_time_key});
  }
  stop_flag_ = options->stop_flag;
  progress_ = options->progress;
  progress_user_ = options->progress_user;
  return CStatus::Ok();
}

// The streams the legacy reads choose for each family.
CStatus RecordCursor::ChooseStream(const BlackBoxFile& file, const char* camera_id) {
  if (source_ == Source::kCamera) {
    if (camera_id == nullptr) {
      return CStatus::Error(BBK_EINVAL, "camera_id is NULL for a camera family");
    }
    stream_index_ = file.FindStream(StreamKind::kBwc, camera_id);
    if (stream_index_ < 0) {
      return CStatus::Error(BBK_ENOTFOUND,
                            "the file has no stream of camera \"" + std::string(camera_id) + "\"");
    }
    return CStatus::Ok();
  }
  if (camera_id != nullptr) {
    return CStatus::Error(BBK_EINVAL, "camera_id is given for a family outside a camera's stream");
  }
  if (source_ == Source::kPersonnel) {
    // A file of one stream has no personnel for the legacy reads, whatever
    // that stream's kind.
    if (file.directory().count() > 1)
      stream_index_ = file.FindStream(StreamKind::kSv, std::string());
    // stream_index_ still has its initial -1 when a one-stream file skipped the search, so both
    // cases end here.
    if (stream_index_ < 0) return CStatus::Error(BBK_ENOTFOUND, "the file has no personnel stream");
    return CStatus::Ok();
  }
  stream_index_ = file.FindStream(StreamKind::kBbk, std::string());
  if (stream_index_ < 0) return CStatus::Error(BBK_ENOTFOUND, "the file has no status stream");
  return CStatus::Ok();
}

CStatus RecordCursor::LoadDocuments(const BlackBoxFile& file) {
  const int64_t offset = file.directory().entry(stream_index_).offset;
  if (!IsBsonStorage(file.ziptype)) {
    return CStatus::Error(
        BBK_EUNSUPPORTED,
        "storage type " + std::to_string(file.ziptype) + " holds no BSON documents", stream_index_,
        offset);
  }
  if (stream_index_ < 0 ||
      !file.ExtractStreamFast(stream_index_, &stream_.bytes, &stream_.length)) {
    return CStatus::Error(BBK_ECORRUPT,
                          "stream " + std::to_string(stream_index_) + " at offset " +
                              std::to_string(offset) + " cannot be decoded",
                          stream_index_, offset);
  }
  document_ = LoadStream(stream_.view());
  const auto* own = dynamic_cast<const CMyCBson*>(document_.get());
  if (own == nullptr) {
    return CStatus::Error(
        BBK_ECORRUPT, "stream " + std::to_string(stream_index_) + " does not hold a whole document",
        stream_index_, offset);
  }
  // A stream without the array, or with one that cannot be iterated, has no
  // records, as in the legacy reads.
  const char* array = source_ == Source::kPersonnel ? kPersonnelArray : kStatusArray;
  DocumentBytes source;
  if (own->FindEnumerationSource(array, &source) && stepper_.Begin(source)) {
    total_ = CountElements(source);
  }
  return CStatus::Ok();
}

// Each step uses what an earlier one settled: ChooseStream needs source_, LoadDocuments needs
// stream_index_, ConnectOutputs needs families_. The first failure skips the rest and is returned.
CStatus RecordCursor::Open(const BlackBoxFile& file, unsigned families, const char* camera_id,
                           const bbk_read_options_t* options) {
  CStatus status = TakeFamilies(families);
  if (status.code == BBK_OK) status = TakeOptions(options);
  if (status.code == BBK_OK) status = ChooseStream(file, camera_id);
  if (status.code == BBK_OK) status = LoadDocuments(file);
  if (status.code != BBK_OK) return status;
  ConnectOutputs(file);
  return CStatus::Ok();
}

// The decoders fill only the vectors they are given beside the two they
// always need.
void RecordCursor::ConnectOutputs(const BlackBoxFile& file) {
  // These are addresses inside this object, so an opened cursor must stay where it is. The status
  // and alarm vectors are connected even when those families are not asked for; TakeFromBatch
  // passes over them.
  status_context_.status_out = &batch_.status;
  status_context_.alarm_out = &batch_.alarms;
  status_context_.format_selector = file.FormatSelector();
  if (Reads(BBK_RECORDS_OBD)) status_context_.obd_out = &batch_.obd;
  if (Reads(BBK_RECORDS_TRANSIT_BUS)) status_context_.can_out = &batch_.transit;
  if (Reads(BBK_RECORDS_CAR_BUS)) status_context_.hkcan_out = &batch_.car;
  camera_context_.status_out = &batch_.camera;
  camera_context_.alarm_out = &batch_.alarms;
  camera_context_.bwc_out = &batch_.events;
}

void RecordCursor::DecodeDocument(CBson& item) {
  switch (source_) {
    case Source::kStatus:
      // The camera events sit in "bwcevent" arrays beside the samples, which
      // a cursor of that family alone leaves undecoded.
      if (families_ != BBK_FAMILY_BIT(BBK_RECORDS_STATUS_CAMERA_EVENT)) {
        DecodeStatus(item, &status_context_);
      }
      if (Reads(BBK_RECORDS_STATUS_CAMERA_EVENT)) {
        DecodeEventListItem(&item, reinterpret_cast<uintptr_t>(&batch_.events));
      }
      break;
    case Source::kCamera: DecodeCompactStatus(item, &camera_context_); break;
    case Source::kPersonnel: DecodePersonnel(item, &batch_.people); break;
  }
}

CStatus RecordCursor::Finish(bool malformed) {
  // Set for a malformed document as well, so the error is returned once and later calls give
  // BBK_DONE.
  final_code_ = BBK_DONE;
  ReportProgress(1.0);
  if (!malformed) return CStatus::Code(BBK_DONE);
  // visited_ counts the documents stepped through before this one, so the number is zero-based:
  // after three decoded ones the fourth is reported as document 3.
  return CStatus::Error(BBK_ECORRUPT,
                        "document " + std::to_string(visited_) + " of stream " +
                            std::to_string(stream_index_) + " is malformed",
                        stream_index_, -1);
}

// The records of batch_ not yet handed out, family by family in the hand-out
// order.
bool RecordCursor::TakeFromBatch(Place* place) {
  // For one status record and two alarms, both families read, successive calls give status 0,
  // alarm 0, alarm 1 and then false. handed_out_ goes back to 0 only with a step to the next
  // family, so the position survives between calls.
  for (; order_position_ < kFamilyOrderLength; ++order_position_, handed_out_ = 0) {
    const int family = kHandOutOrder[order_position_];
    // Reads matters beside the count, as two families can share one vector: alarms is counted for
    // both BBK_RECORDS_ALARM and BBK_RECORDS_CAMERA_ALARM.
    if (Reads(family) && handed_out_ < batch_.CountOf(family)) {
      place->family = family;
      place->index = handed_out_++;
      return true;
    }
  }
  return false;
}

CStatus RecordCursor::Next(Place* place) {
  if (final_code_ != BBK_OK) return CStatus::Code(final_code_);
  DecodeScope scope(this);
  for (;;) {
    // Asked before each record and each document, so a long run of documents that yield nothing
    // can still be stopped. Records left in batch_ are then not handed out.
    if (StopRequested()) {
      final_code_ = BBK_STOPPED;
      return CStatus::Code(BBK_STOPPED);
    }
    if (TakeFromBatch(place)) return CStatus::Ok();
    batch_.Clear();
    order_position_ = 0;
    handed_out_ = 0;
    const bool stepped = stepper_.Next([this](CBson* item) { DecodeDocument(*item); });
    if (!stepped) return Finish(stepper_.StoppedOnMalformed());
    ++visited_;
    // The fraction counts decoded documents, not records: 2 of 8 gives 0.25, before the second
    // one's records are handed out. The test keeps a total_ of 0 out of the division.
    if (total_ > 0) ReportProgress(static_cast<double>(visited_) / total_);
  }
}

}  // namespace bbkconv
