#include "capi/status_cursor.h"

#include <string>

#include "capi/file_handle.h"
#include "capi/last_time_guard_off.h"
#include "capi/status_mapping.h"
#include "container/file_format.h"
#include "reading/decoding_state.h"
#include "document/my_cbson.h"
#include "reading/status_decoder.h"
#include "reading/stream_drivers.h"

namespace bbkconv {
namespace {

constexpr char kStatusArray[] = "bson";

}  // namespace

CStatus StatusCursor::TakeOptions(const bbk_read_options_t* options) {
  if (options == nullptr) return CStatus::Ok();
  if (options->struct_size < sizeof(bbk_read_options_t)) {
    return CStatus::Error(BBK_EINVAL, "options->struct_size is less than sizeof(bbk_read_options_t)");
  }
  if (options->time_range_count != 0 && options->time_ranges == nullptr) {
    return CStatus::Error(BBK_EINVAL, "options->time_ranges is NULL with a count");
  }
  ranges_.reserve(options->time_range_count);
  for (size_t i = 0; i < options->time_range_count; ++i) {
    ranges_.push_back(TimeRange{options->time_ranges[i].start_time_key,
                                options->time_ranges[i].end_time_key});
  }
  stop_flag_ = options->stop_flag;
  progress_ = options->progress;
  progress_user_ = options->progress_user;
  return CStatus::Ok();
}

CStatus StatusCursor::Open(const BlackBoxFile& file, const bbk_read_options_t* options) {
  CStatus status = TakeOptions(options);
  if (status.code != BBK_OK) return status;
  // The stream the legacy status reads choose.
  stream_index_ = file.FindStream(StreamKind::kBbk, std::string());
  if (stream_index_ < 0) return CStatus::Error(BBK_ENOTFOUND, "the file has no status stream");
  const int64_t offset = file.directory().entry(stream_index_).offset;
  if (!IsBsonStorage(file.ziptype)) {
    return CStatus::Error(BBK_EUNSUPPORTED,
                          "storage type " + std::to_string(file.ziptype) + " holds no BSON documents",
                          stream_index_, offset);
  }
  if (!Extract(file, stream_index_, &stream_)) {
    return CStatus::Error(BBK_ECORRUPT,
                          "status stream " + std::to_string(stream_index_) + " at offset " +
                              std::to_string(offset) + " cannot be decoded",
                          stream_index_, offset);
  }
  document_ = LoadStream(stream_.view());
  const auto* own = dynamic_cast<const CMyCBson*>(document_.get());
  if (own == nullptr) {
    return CStatus::Error(BBK_ECORRUPT,
                          "status stream " + std::to_string(stream_index_) +
                              " does not hold a whole document",
                          stream_index_, offset);
  }
  context_.status_out = &records_;
  context_.alarm_out = &alarms_;
  context_.format_selector = file.FormatSelector();
  // A stream without the array, or with one that cannot be iterated, has no
  // records, as in the legacy reads.
  DocumentBytes source;
  if (own->FindEnumerationSource(kStatusArray, &source) && stepper_.Begin(source)) {
    total_ = CountElements(source);
  }
  return CStatus::Ok();
}

CStatus StatusCursor::Finish(bool malformed) {
  final_code_ = BBK_DONE;
  ReportProgress(1.0);
  if (!malformed) return CStatus::Code(BBK_DONE);
  return CStatus::Error(BBK_ECORRUPT,
                        "document " + std::to_string(visited_) + " of status stream " +
                            std::to_string(stream_index_) + " is malformed",
                        stream_index_, -1);
}

CStatus StatusCursor::Next(bbk_status_t* out) {
  if (final_code_ != BBK_OK) return CStatus::Code(final_code_);
  // The decoder consults the calling thread's session, so each call brings
  // the cursor's filter to whichever thread it runs on.
  DecodeSession session;
  session.filter().SetRanges(ranges_);
  LastTimeGuardOff guard_off;
  for (;;) {
    if (StopRequested()) {
      final_code_ = BBK_STOPPED;
      return CStatus::Code(BBK_STOPPED);
    }
    records_.clear();
    alarms_.clear();
    const bool stepped = stepper_.Next([this](CBson* item) { DecodeStatus(*item, &context_); });
    if (!stepped) return Finish(stepper_.StoppedOnMalformed());
    ++visited_;
    if (total_ > 0) ReportProgress(static_cast<double>(visited_) / total_);
    if (!records_.empty()) {
      ToCStatus(records_.front(), out);
      return CStatus::Ok();
    }
  }
}

}  // namespace bbkconv

using bbkconv::CStatus;

extern "C" BBK_API int bbk_status_cursor_open(const bbk_file_t* file,
                                              const bbk_read_options_t* options,
                                              bbk_status_cursor_t** out, bbk_error_t* error) {
  if (file == nullptr) return bbkconv::ReportNull("file", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    auto cursor = std::make_unique<bbk_status_cursor_t>();
    CStatus status = cursor->cursor.Open(file->container, options);
    if (status.code == BBK_OK) *out = cursor.release();
    return status;
  });
}

extern "C" BBK_API int bbk_status_cursor_next(bbk_status_cursor_t* cursor, bbk_status_t* out,
                                              bbk_error_t* error) {
  if (cursor == nullptr) return bbkconv::ReportNull("cursor", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] { return cursor->cursor.Next(out); });
}

extern "C" BBK_API void bbk_status_cursor_close(bbk_status_cursor_t* cursor) { delete cursor; }
