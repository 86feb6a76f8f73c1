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

bool IsStatusStreamFamily(int family) {
  return family == BBK_RECORDS_STATUS || family == BBK_RECORDS_ALARM ||
         family == BBK_RECORDS_TRANSIT_BUS || family == BBK_RECORDS_CAR_BUS ||
         family == BBK_RECORDS_OBD || family == BBK_RECORDS_STATUS_CAMERA_EVENT;
}

bool IsCameraFamily(int family) {
  return family == BBK_RECORDS_CAMERA_STATUS || family == BBK_RECORDS_CAMERA_EVENT ||
         family == BBK_RECORDS_CAMERA_ALARM;
}

bool IsKnownFamily(int family) {
  return IsStatusStreamFamily(family) || IsCameraFamily(family) || family == BBK_RECORDS_PERSONNEL;
}

}  // namespace

// The decoders consult the calling thread's session, so each call brings the
// cursor's filter and personnel state to whichever thread it runs on, and
// takes the personnel state back when it returns.
class RecordCursor::DecodeScope {
 public:
  explicit DecodeScope(RecordCursor* cursor) : cursor_(cursor) {
    session_.filter().SetRanges(cursor_->ranges_);
    LastCaEntryTime() = std::move(cursor_->last_ca_entry_time_);
  }
  ~DecodeScope() { cursor_->last_ca_entry_time_ = std::move(LastCaEntryTime()); }
  DecodeScope(const DecodeScope&) = delete;
  DecodeScope& operator=(const DecodeScope&) = delete;

 private:
  RecordCursor* cursor_;
  DecodeSession session_;
  LastTimeGuardOff guard_off_;
};

CStatus RecordCursor::TakeOptions(const bbk_read_options_t* options) {
  if (options == nullptr) return CStatus::Ok();
  if (options->struct_size < sizeof(bbk_read_options_t)) {
    return CStatus::Error(BBK_EINVAL,
                          "options->struct_size is less than sizeof(bbk_read_options_t)");
  }
  if (options->time_range_count != 0 && options->time_ranges == nullptr) {
    return CStatus::Error(BBK_EINVAL, "options->time_ranges is NULL with a count");
  }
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
  if (IsCameraFamily(family_)) {
    if (camera_id == nullptr) {
      return CStatus::Error(BBK_EINVAL, "camera_id is NULL for a camera family");
    }
    source_ = Source::kCamera;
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
  if (family_ == BBK_RECORDS_PERSONNEL) {
    source_ = Source::kPersonnel;
    // A file of one stream has no personnel for the legacy reads, whatever
    // that stream's kind.
    if (file.directory().count() > 1)
      stream_index_ = file.FindStream(StreamKind::kSv, std::string());
    if (stream_index_ < 0) return CStatus::Error(BBK_ENOTFOUND, "the file has no personnel stream");
    return CStatus::Ok();
  }
  source_ = Source::kStatus;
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

CStatus RecordCursor::Open(const BlackBoxFile& file, int family, const char* camera_id,
                           const bbk_read_options_t* options) {
  if (!IsKnownFamily(family)) {
    return CStatus::Error(BBK_EINVAL, "unknown record family " + std::to_string(family));
  }
  family_ = family;
  CStatus status = TakeOptions(options);
  if (status.code == BBK_OK) status = ChooseStream(file, camera_id);
  if (status.code == BBK_OK) status = LoadDocuments(file);
  if (status.code != BBK_OK) return status;
  // The decoders fill only the vectors they are given beside the two they
  // always need.
  status_context_.status_out = &batch_.status;
  status_context_.alarm_out = &batch_.alarms;
  status_context_.format_selector = file.FormatSelector();
  if (family_ == BBK_RECORDS_OBD) status_context_.obd_out = &batch_.obd;
  if (family_ == BBK_RECORDS_TRANSIT_BUS) status_context_.can_out = &batch_.transit;
  if (family_ == BBK_RECORDS_CAR_BUS) status_context_.hkcan_out = &batch_.car;
  camera_context_.status_out = &batch_.camera;
  camera_context_.alarm_out = &batch_.alarms;
  camera_context_.bwc_out = &batch_.events;
  return CStatus::Ok();
}

void RecordCursor::DecodeDocument(CBson& item) {
  switch (source_) {
    case Source::kStatus:
      // The camera events sit in "bwcevent" arrays beside the samples, which
      // their family leaves undecoded.
      if (family_ == BBK_RECORDS_STATUS_CAMERA_EVENT) {
        DecodeEventListItem(&item, reinterpret_cast<uintptr_t>(&batch_.events));
      } else {
        DecodeStatus(item, &status_context_);
      }
      break;
    case Source::kCamera: DecodeCompactStatus(item, &camera_context_); break;
    case Source::kPersonnel: DecodePersonnel(item, &batch_.people); break;
  }
}

CStatus RecordCursor::Finish(bool malformed) {
  final_code_ = BBK_DONE;
  ReportProgress(1.0);
  if (!malformed) return CStatus::Code(BBK_DONE);
  return CStatus::Error(BBK_ECORRUPT,
                        "document " + std::to_string(visited_) + " of stream " +
                            std::to_string(stream_index_) + " is malformed",
                        stream_index_, -1);
}

CStatus RecordCursor::Next(size_t* index) {
  if (final_code_ != BBK_OK) return CStatus::Code(final_code_);
  DecodeScope scope(this);
  for (;;) {
    if (StopRequested()) {
      final_code_ = BBK_STOPPED;
      return CStatus::Code(BBK_STOPPED);
    }
    if (handed_out_ < batch_.CountOf(family_)) {
      *index = handed_out_++;
      return CStatus::Ok();
    }
    batch_.Clear();
    handed_out_ = 0;
    const bool stepped = stepper_.Next([this](CBson* item) { DecodeDocument(*item); });
    if (!stepped) return Finish(stepper_.StoppedOnMalformed());
    ++visited_;
    if (total_ > 0) ReportProgress(static_cast<double>(visited_) / total_);
  }
}

}  // namespace bbkconv
