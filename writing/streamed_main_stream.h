// The main stream's document (writing/main_stream.h) built while the status
// records arrive, so that a writer holds the encoded documents and not the
// records. Each written record but the first is encoded at once; what the
// last record added can still change is settled at Finish:
//   - the first written status document, which alone carries the once-only
//     arrays of the other families, is encoded then and put in front;
//   - the alarm part of every document, which is written only when the call
//     has no alarm records: until an alarm record is announced, each
//     document's part is encoded beside it and, at Finish, either put back
//     into its document or dropped.
// The finished document is, byte for byte, the one BuildMainStream makes of
// the same records.
#ifndef BBKCONV_WRITING_STREAMED_MAIN_STREAM_H_
#define BBKCONV_WRITING_STREAMED_MAIN_STREAM_H_

#include <bson/bson.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "bbkconv/status_record.h"
#include "document/bson_document.h"
#include "document/growing_bytes.h"
#include "records/status_encoder.h"
#include "writing/item_array_document.h"
#include "writing/main_stream.h"

namespace bbkconv {

class StreamedMainStream {
 public:
  // Whether the call may have alarm records.
  enum class AlarmRecords { kMayCome, kNever };

  // encoding is that of the full layout (writing/main_stream.h), with the
  // alarm form the documents take when the call has no alarm records. When
  // none can come, each document is encoded whole at once.
  explicit StreamedMainStream(const StatusEncoding& encoding,
                              AlarmRecords alarms = AlarmRecords::kMayCome);
  StreamedMainStream(const StreamedMainStream&) = delete;
  StreamedMainStream& operator=(const StreamedMainStream&) = delete;

  // Encodes record; a record whose year is 0 is not written. False once the
  // storage has failed for want of memory; a document grown past what
  // readers accept takes no more records and is refused by the compressor.
  bool Add(const StatusRecord& record);
  // Says that the call has alarm records: the documents carry no alarm part.
  // REQUIRES: alarm records may come.
  void AnnounceAlarmRecords();

  bool failed() const { return out_of_memory_ || items_.failed() || parts_.failed(); }

  // Finishes the document with the other families of others (whose status
  // records must be none, and whose alarm records must have been announced)
  // and returns a read-only view of it, valid while the object lives; null
  // for want of memory. Call once.
  const bson_t* Finish(const MainStreamContent& others);

 private:
  void EncodeItem(const StatusRecord& record);
  bool Remember(size_t end, std::vector<uint32_t>* ends);
  // The first document with the once-only arrays, as the stream's leading
  // bytes: sizes, array key and item "0"; false for want of memory.
  bool BuildHead(const MainStreamContent& others, GrowingBytes* head);
  // Moves the items behind head, their alarm parts back in when kept, and
  // closes the array and the document.
  const bson_t* Assemble(const GrowingBytes& head, bool keep_parts);

  const StatusEncoding encoding_;
  const StatusEncoding item_encoding_;  // without the part while it is pending
  std::optional<StatusRecord> first_;
  uint32_t written_ = 0;  // documents written, the first among them
  BsonDocument item_;
  BsonDocument part_;
  GrowingBytes items_;  // items "1", "2", ...: each an array element
  std::vector<uint32_t> item_ends_;
  GrowingBytes parts_;  // the alarm part of each item, elements of its document
  std::vector<uint32_t> part_ends_;
  bool parts_pending_;          // no alarm record is announced: parts are kept
  bool parts_complete_ = true;  // every item's part is kept
  bool oversized_ = false;
  bool out_of_memory_ = false;              // an end offset could not be kept
  std::optional<ItemArrayDocument> whole_;  // the document when no status is written
  bson_t view_;
};

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_STREAMED_MAIN_STREAM_H_
