// FileWriter: the records of one file collected from the host, written by
// the bus file writer (writing/bus_file.h) at Finish. The status records are
// encoded into the status stream's document as they come; the records of
// the other families, which the first status document carries, are kept as
// the legacy records that writer encodes.
#ifndef BBKCONV_CAPI_WRITER_H_
#define BBKCONV_CAPI_WRITER_H_

#include <optional>
#include <string>
#include <vector>

#include "bbkconv/alarm_record.h"
#include "bbkconv/bbk.h"
#include "bbkconv/bus_records.h"
#include "bbkconv/bwc_event_record.h"
#include "bbkconv/header_info.h"
#include "bbkconv/pinfo_record.h"
#include "bbkconv/status_record.h"
#include "capi/error.h"
#include "container/compression.h"
#include "writing/streamed_main_stream.h"

namespace bbkconv {

// The records added so far but the status records, in the order added, in
// their legacy form.
struct WriterRecords {
  std::vector<AlarmRecord> alarms;
  std::vector<TransitBusRecord> transit;
  std::vector<CarBusRecord> car;
  std::vector<ObdRecord> obd;
  std::vector<PinfoRecord> people;
  std::vector<BwcEventRecord> events;
};

class FileWriter {
 public:
  FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Takes the path and options; the codes of bbk_writer_open.
  CStatus Open(const char* path, const bbk_write_options_t* options);
  // The codes of bbk_writer_set_header.
  CStatus SetHeader(const bbk_write_header_t& header);
  // Appends record, made legacy by convert, to the writer's list of its
  // family. BBK_EINVAL once finished.
  template <typename CRecord, typename Record>
  CStatus Add(const CRecord& record, void (*convert)(const CRecord&, Record*),
              std::vector<Record> WriterRecords::*family) {
    if (finished_) return AlreadyFinished();
    if (layout_ != BBK_LAYOUT_RECORDER) return StatusOnly();
    added_ = true;
    std::vector<Record>& records = records_.*family;
    records.emplace_back();
    convert(record, &records.back());
    return CStatus::Ok();
  }
  // Encodes a status record. BBK_EINVAL once finished, BBK_ENOMEM once the
  // document's storage has been refused.
  CStatus AddStatus(const bbk_status_t& record);
  // Appends an alarm record, which takes the alarm part out of every status
  // document.
  CStatus AddAlarm(const bbk_alarm_t& record);
  // The codes of bbk_writer_set_layout.
  CStatus SetLayout(int32_t layout);
  // The codes of bbk_writer_set_threads.
  CStatus SetThreads(int32_t threads);
  // Writes the file once; the codes of bbk_writer_finish.
  CStatus Finish();

 private:
  static CStatus AlreadyFinished();
  static CStatus StatusOnly();
  CStatus FinishRecorderLayout();
  CStatus FinishStatusLayout();

  WriterRecords records_;
  std::optional<StreamedMainStream> status_;
  int32_t layout_ = BBK_LAYOUT_RECORDER;
  bool added_ = false;  // a record was added
  std::string path_;
  Compression compression_;
  HeaderInfo info_{};
  std::string date_;
  bool has_date_ = false;
  bool finished_ = false;
};

}  // namespace bbkconv

struct bbk_writer_t {
  bbkconv::FileWriter writer;
};

#endif  // BBKCONV_CAPI_WRITER_H_
