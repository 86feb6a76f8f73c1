// StatusStreamReader: the status records of a file's status stream one at a
// time, as ReadStatusFileEx reads them (the same records and alarm records
// in the same order, by the same decoders), while holding only the file's
// bytes, a window of the decompressed stream and the document being decoded.
#ifndef BBKCONV_READING_STATUS_STREAM_READER_H_
#define BBKCONV_READING_STATUS_STREAM_READER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bbkconv/alarm_record.h"
#include "bbkconv/bus_records.h"
#include "bbkconv/status_record.h"
#include "container/black_box_file.h"
#include "container/gzip_member_inflater.h"
#include "reading/decode_contexts.h"
#include "reading/decoded_window.h"
#include "reading/status_file_read.h"

namespace bbkconv {

class StatusStreamReader {
 public:
  StatusStreamReader() = default;
  StatusStreamReader(const StatusStreamReader&) = delete;
  StatusStreamReader& operator=(const StatusStreamReader&) = delete;

  // How the read ended.
  enum class End {
    kReading,        // not yet
    kWhole,          // as ReadStatusFileEx with problem() (kNone or kPersonnelMalformed)
    kProblem,        // ReadStatusFileEx fails with problem(); the records and
                     // alarms handed out are not what it gives
    kNeedsWholeRead  // the stream holds something this reader does not take a
                     // document at a time (an unusual storage type or document
                     // layout, a malformed element): read the file whole
  };

  // Loads the file at path (with LoadFile's log lines), finds its status
  // stream and takes the stream's first bytes, up to its first status
  // document. False when the read has ended already (see end()).
  // REQUIRES: called once, on a thread with a DecodeSession without time
  // ranges and the last-time guard off, as for every call below.
  // Throws std::bad_alloc when memory runs out.
  bool Open(const char* path);

  // The next status record in stream order. False when there is none more,
  // with end() set. Throws std::bad_alloc when memory runs out.
  bool Next(StatusRecord* record);

  End end() const { return end_; }
  StatusFileProblem problem() const { return problem_; }
  // The terminal id ReadStatusFileEx's HeaderInfo receives, cut to 23 bytes;
  // known once Open returned true.
  const std::string& terid() const { return terid_; }
  // The alarm records of the documents decoded so far, in stream order.
  std::vector<AlarmRecord>* alarms() { return &alarms_; }

 private:
  bool Stop(End end, StatusFileProblem problem);
  bool FindStatusArray();
  bool TakeHeaderElement(uint8_t type);
  bool EnterStatusArray(uint8_t type);
  bool DecodeNextDocument();
  bool FinishDocument();
  void TakeTerid();

  BlackBoxFile file_;
  std::unique_ptr<GzipMemberInflater> inflater_;
  std::unique_ptr<DecodedWindow> window_;
  uint64_t declared_size_ = 0;            // the stream document's, once read
  uint64_t document_final_ = 0;           // the offset of the stream document's final byte
  uint64_t array_final_ = 0;              // the offset of the status array's final byte
  std::vector<uint8_t> header_elements_;  // the elements before the array
  std::vector<uint8_t> element_;          // the document being decoded, as an element
  std::vector<StatusRecord> batch_;
  size_t handed_out_ = 0;
  std::vector<AlarmRecord> alarms_;
  std::vector<ObdRecord> obd_;
  StatusDecodeContext context_;
  std::string terid_;
  End end_ = End::kReading;
  StatusFileProblem problem_ = StatusFileProblem::kNone;
};

}  // namespace bbkconv

#endif  // BBKCONV_READING_STATUS_STREAM_READER_H_
