// The CSV set read back and stored again through the writer handle.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "csv_day.h"

namespace bbkconv {
namespace tools {
namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
// Runs on every way out of WriteDayFile once the writer is open, whether or not bbk_writer_finish
// was reached.
struct WriterCloser {
  void operator()(bbk_writer_t* writer) const { bbk_writer_close(writer); }
};

// Reads dir/name; a family's CSV that is not there holds no records.
template <typename Record>
bool ReadFamily(const std::string& dir, const char* name, const std::vector<CsvColumn>& table,
                bool required, std::vector<Record>* records, CsvProblems* problems) {
  const std::string path = dir + "/" + name;
  std::unique_ptr<FILE, FileCloser> in(std::fopen(path.c_str(), "rb"));
  if (!in) {
    // Only a missing file counts as an absent family; one that exists but may not be opened is
    // reported even when optional. A missing directory gives ENOENT too, and is caught because
    // header.csv is required.
    if (errno == ENOENT && !required) return true;
    problems->Add("cannot open " + path + ": " + std::strerror(errno));
    return false;
  }
  return ReadCsvRecords(in.get(), path, table, records, problems);
}

// Stops at the first record the writer refuses, with the reason in *error; the records before it
// have already been added.
template <typename Record>
bool AddAll(bbk_writer_t* writer, const std::vector<Record>& records,
            int (*add)(bbk_writer_t*, const Record*, bbk_error_t*), bbk_error_t* error) {
  for (const Record& record : records) {
    if (add(writer, &record, error) != BBK_OK) return false;
  }
  return true;
}

// The result points at the texts inside row instead of copying them, so row must outlive its use.
// WriteDayFile passes day.header, which lives through the whole call.
bbk_write_header_t WriteHeaderOf(const HeaderRow& row) {
  bbk_write_header_t header{};
  header.date = row.date;
  header.terminal_id = row.terminal_id;
  header.device_cmp = row.device_cmp;
  header.device_lce = row.device_lce;
  header.device_dbv = row.device_dbv;
  header.device_dmcu = row.device_dmcu;
  for (int i = 0; i < 9; ++i) header.input_names[i] = row.input_names[i];
  return header;
}

}  // namespace

bool ReadDayCsvs(const std::string& dir, CsvDay* day, CsvProblems* problems) {
  // Problems may already be listed on entry, so success is judged by growth: with 2 before and 2
  // after, this call returns true.
  const size_t before = problems->count();
  std::vector<HeaderRow> header;
  if (ReadFamily(dir, kHeaderCsv, HeaderColumns(), true, &header, problems)) {
    // Checked only after a successful read, so a header.csv that failed to open is not also
    // reported for its row count.
    if (header.size() == 1) {
      day->header = header.front();
    } else {
      problems->Add(dir + "/" + kHeaderCsv + ": expected one row of header texts, found " +
                    std::to_string(header.size()));
    }
  }
  // Every CSV is read, so that one run reports the problems of all.
  ReadFamily(dir, kStatusCsv, StatusColumns(), false, &day->status, problems);
  ReadFamily(dir, kAlarmCsv, AlarmColumns(), false, &day->alarms, problems);
  ReadFamily(dir, kTransitBusCsv, TransitBusColumns(), false, &day->transit, problems);
  ReadFamily(dir, kCarBusCsv, CarBusColumns(), false, &day->car, problems);
  ReadFamily(dir, kObdCsv, ObdColumns(), false, &day->obd, problems);
  ReadFamily(dir, kPersonnelCsv, PersonnelColumns(), false, &day->people, problems);
  ReadFamily(dir, kCameraEventCsv, CameraEventColumns(), false, &day->events, problems);
  // The results of the optional reads are not used; the count alone decides.
  return problems->count() == before;
}

bool WriteDayFile(const CsvDay& day, const std::string& path, int32_t compressor,
                  std::string* error) {
  bbk_writer_t* raw = nullptr;
  bbk_error_t e;
  bbk_write_options_t options = BBK_WRITE_OPTIONS_INIT;
  options.compressor = compressor;
  if (bbk_writer_open(path.c_str(), &options, &raw, &e) != BBK_OK) {
    *error = e.message;
    return false;
  }
  std::unique_ptr<bbk_writer_t, WriterCloser> writer(raw);
  bbk_writer_t* w = writer.get();
  const bbk_write_header_t header = WriteHeaderOf(day.header);
  // The header is set before any record is added, and finish comes last. Because && stops at the
  // first failure, a refused record means finish is not called, and e still holds the message of
  // the call that failed.
  const bool written =
      bbk_writer_set_header(w, &header, &e) == BBK_OK &&
      AddAll(w, day.status, &bbk_writer_add_status, &e) &&
      AddAll(w, day.alarms, &bbk_writer_add_alarm, &e) &&
      AddAll(w, day.transit, &bbk_writer_add_transit, &e) &&
      AddAll(w, day.car, &bbk_writer_add_car, &e) && AddAll(w, day.obd, &bbk_writer_add_obd, &e) &&
      AddAll(w, day.people, &bbk_writer_add_personnel, &e) &&
      AddAll(w, day.events, &bbk_writer_add_camera_event, &e) && bbk_writer_finish(w, &e) == BBK_OK;
  if (!written) *error = e.message;
  return written;
}

}  // namespace tools
}  // namespace bbkconv
