// RecordCursor: the records of one or several families of one stream of a
// file, one per call, decoded by the same per-document decoders as the legacy
// reads. The cursor holds the decompressed stream and steps through its
// array of documents once, decoding each for every family it reads; it holds
// only the records of the document it is handing out. Every C cursor of
// bbk.h is one of these.
#ifndef BBKCONV_CAPI_RECORD_CURSOR_H_
#define BBKCONV_CAPI_RECORD_CURSOR_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "bbkconv/cbson.h"
#include "bbkconv/query_types.h"
#include "capi/error.h"
#include "capi/record_batch.h"
#include "container/black_box_file.h"
#include "document/element_stepper.h"
#include "reading/decode_contexts.h"
#include "reading/read_steps.h"

namespace bbkconv {

class RecordCursor {
 public:
  RecordCursor() = default;
  RecordCursor(const RecordCursor&) = delete;
  RecordCursor& operator=(const RecordCursor&) = delete;

  // A record handed out: its family and its position in that family's
  // vector of batch().
  struct Place {
    int family = 0;
    size_t index = 0;
  };

  // Takes the options (null: none) and decompresses the stream that holds
  // families (a set of BBK_FAMILY_BIT()s of one stream); camera_id names the
  // camera for the camera families and is null for the others. REQUIRES:
  // file outlives the cursor. Fails with the codes that
  // bbk_cursor_open_families documents.
  CStatus Open(const BlackBoxFile& file, unsigned families, const char* camera_id,
               const bbk_read_options_t* options);

  // The family read, or 0 when the cursor reads several.
  int family() const { return family_; }

  // Steps to the next admitted record: BBK_OK with *place valid until the
  // next call; BBK_DONE or BBK_STOPPED, or BBK_ECORRUPT once on a malformed
  // document. REQUIRES: Open succeeded.
  CStatus Next(Place* place);
  const RecordBatch& batch() const { return batch_; }

 private:
  // The stream a family's records come from, which picks the decoder.
  enum class Source { kStatus, kPersonnel, kCamera };
  class DecodeScope;

  CStatus TakeFamilies(unsigned families);
  CStatus TakeOptions(const bbk_read_options_t* options);
  CStatus ChooseStream(const BlackBoxFile& file, const char* camera_id);
  CStatus LoadDocuments(const BlackBoxFile& file);
  void ConnectOutputs(const BlackBoxFile& file);
  bool Reads(int family) const { return (families_ & BBK_FAMILY_BIT(family)) != 0; }
  void DecodeDocument(CBson& item);
  bool TakeFromBatch(Place* place);
  CStatus Finish(bool malformed);
  bool StopRequested() const { return stop_flag_ != nullptr && *stop_flag_ != 0; }
  void ReportProgress(double fraction) const {
    if (progress_ != nullptr) progress_(fraction, progress_user_);
  }

  unsigned families_ = 0;
  int family_ = 0;
  Source source_ = Source::kStatus;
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

  RecordBatch batch_;
  // The hand-out position in batch_: a place in the family order, and the
  // records of that family already handed out.
  size_t order_position_ = 0;
  size_t handed_out_ = 0;
  StatusDecodeContext status_context_;
  CompactDecodeContext camera_context_;
  // The personnel decoder's last accepted case-entry time, carried from one
  // call to the next as one legacy read carries it from document to document.
  std::string last_ca_entry_time_;
};

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_RECORD_CURSOR_H_
