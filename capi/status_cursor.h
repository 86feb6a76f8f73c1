// StatusCursor: the status records of a file's status stream, one per call,
// decoded by the same per-document decoder as the legacy reads. The cursor
// holds the decompressed stream and steps through its "bson" array; it never
// holds more than the record it is about to hand out.
#ifndef BBKCONV_CAPI_STATUS_CURSOR_H_
#define BBKCONV_CAPI_STATUS_CURSOR_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "bbkconv/alarm_record.h"
#include "bbkconv/bbk.h"
#include "bbkconv/cbson.h"
#include "bbkconv/query_types.h"
#include "bbkconv/status_record.h"
#include "capi/error.h"
#include "container/black_box_file.h"
#include "reading/decode_contexts.h"
#include "document/element_stepper.h"
#include "reading/read_steps.h"

namespace bbkconv {

class StatusCursor {
 public:
  StatusCursor() = default;
  StatusCursor(const StatusCursor&) = delete;
  StatusCursor& operator=(const StatusCursor&) = delete;

  // Takes the options (null: none) and decompresses the status stream of
  // file. REQUIRES: file outlives the cursor. Fails with the codes that
  // bbk_status_cursor_open documents.
  CStatus Open(const BlackBoxFile& file, const bbk_read_options_t* options);
  // The next admitted record into *out: BBK_OK, BBK_DONE or BBK_STOPPED, or
  // BBK_ECORRUPT once on a malformed document. REQUIRES: Open succeeded.
  CStatus Next(bbk_status_t* out);

 private:
  CStatus TakeOptions(const bbk_read_options_t* options);
  CStatus Finish(bool malformed);
  bool StopRequested() const { return stop_flag_ != nullptr && *stop_flag_ != 0; }
  void ReportProgress(double fraction) const {
    if (progress_ != nullptr) progress_(fraction, progress_user_);
  }

  std::vector<TimeRange> ranges_;
  const volatile uint8_t* stop_flag_ = nullptr;
  bbk_progress_fn progress_ = nullptr;
  void* progress_user_ = nullptr;

  int32_t stream_index_ = -1;
  ExtractedStream stream_;
  std::unique_ptr<CBson> document_;
  ElementStepper stepper_;
  int32_t total_ = 0;
  int32_t visited_ = 0;
  int final_code_ = BBK_OK;  // BBK_DONE or BBK_STOPPED once the cursor has ended

  // What the decoder fills for one document: at most one record, and the
  // alarm records it derives, which this cursor does not hand out.
  std::vector<StatusRecord> records_;
  std::vector<AlarmRecord> alarms_;
  StatusDecodeContext context_;
};

}  // namespace bbkconv

// The C handle.
struct bbk_status_cursor_t {
  bbkconv::StatusCursor cursor;
};

#endif  // BBKCONV_CAPI_STATUS_CURSOR_H_
