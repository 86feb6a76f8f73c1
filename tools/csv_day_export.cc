// The day of a black-box file, read through the cursors, as the CSV set.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "csv_day.h"
#include "csv_writer.h"
#include "fixed_text.h"
#include "output_file.h"

namespace bbkconv {
namespace tools {
namespace {

// Lets a unique_ptr own the C handle, so each early return in ReadDayOfFile closes the file.
struct FileCloser {
  void operator()(bbk_file_t* file) const { bbk_file_close(file); }
};
struct CursorCloser {
  void operator()(bbk_cursor_t* cursor) const { bbk_cursor_close(cursor); }
};

// Appends every record of family; none when the file lacks its stream.
template <typename Record>
bool ReadFamily(const bbk_file_t* file, int family,
                int (*next)(bbk_cursor_t*, Record*, bbk_error_t*), std::vector<Record>* records,
                std::string* error) {
  bbk_cursor_t* raw = nullptr;
  bbk_error_t e;
  const int opened = bbk_cursor_open(file, family, nullptr, nullptr, &raw, &e);
  if (opened == BBK_ENOTFOUND) return true;
  if (opened != BBK_OK) {
    *error = e.message;
    return false;
  }
  std::unique_ptr<bbk_cursor_t, CursorCloser> cursor(raw);
  // One Record serves as the buffer for all calls; push_back copies it before the next call
  // overwrites it.
  Record record;
  int code = BBK_OK;
  while ((code = next(cursor.get(), &record, &e)) == BBK_OK) records->push_back(record);
  // The loop stops at the first code other than BBK_OK. BBK_DONE is the normal end; any other code
  // is a failure, and the records read before it stay in *records.
  if (code != BBK_DONE) *error = e.message;
  return code == BBK_DONE;
}

// The row holds its own copies of the texts, so it stays usable after ReadDayOfFile has closed the
// file.
HeaderRow HeaderRowOf(const bbk_header_t& h) {
  HeaderRow row{};
  CopyToSlot(h.terminal_id, row.terminal_id);
  CopyToSlot(h.date, row.date);
  CopyToSlot(h.device_cmp, row.device_cmp);
  CopyToSlot(h.device_lce, row.device_lce);
  CopyToSlot(h.device_dbv, row.device_dbv);
  CopyToSlot(h.device_dmcu, row.device_dmcu);
  for (int i = 0; i < 9; ++i) CopyToSlot(h.input_names[i], row.input_names[i]);
  return row;
}

// Tries mkdir first and looks at the path only when something is already there, so a directory
// made by another process in between is accepted. Only the last path component is created: a
// missing parent is an error.
bool MakeDirectory(const std::string& dir, std::string* error) {
  struct stat st;
  if (::mkdir(dir.c_str(), 0777) == 0) return true;
  if (errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  *error = "cannot make directory " + dir + ": " + std::strerror(errno);
  return false;
}

// The table has to be the one built for Record, because its columns are byte offsets into that
// struct.
template <typename Record>
bool WriteFamily(const std::string& dir, const char* name, const std::vector<CsvColumn>& table,
                 const std::vector<Record>& records, std::string* error) {
  const std::string path = dir + "/" + name;
  OutputFile output;
  if (!output.OpenStream(path, error)) return false;
  if (!WriteCsvRecords(table, records, output.stream())) {
    *error = "cannot write " + path;
    return false;
  }
  // Both returns above leave the output uncommitted, so a failed write does not reach this step.
  return output.Commit(error);
}

}  // namespace

bool ReadDayOfFile(const std::string& path, const std::string& name, CsvDay* day,
                   std::string* error) {
  bbk_file_t* raw = nullptr;
  bbk_error_t e;
  if (bbk_file_open(path.c_str(), &raw, &e) != BBK_OK) {
    *error = name + ": " + e.message;
    return false;
  }
  std::unique_ptr<bbk_file_t, FileCloser> file(raw);
  bbk_header_t header;
  if (bbk_file_header(file.get(), &header, &e) != BBK_OK) {
    *error = name + ": " + e.message;
    return false;
  }
  day->header = HeaderRowOf(header);
  const bbk_file_t* f = file.get();
  // The chain stops at the first family that fails, which keeps that family's message in *error.
  // Families read earlier remain in *day, so a false return can leave it partly filled.
  const bool read =
      ReadFamily(f, BBK_RECORDS_STATUS, &bbk_cursor_next_status, &day->status, error) &&
      ReadFamily(f, BBK_RECORDS_ALARM, &bbk_cursor_next_alarm, &day->alarms, error) &&
      ReadFamily(f, BBK_RECORDS_TRANSIT_BUS, &bbk_cursor_next_transit_bus, &day->transit, error) &&
      ReadFamily(f, BBK_RECORDS_CAR_BUS, &bbk_cursor_next_car_bus, &day->car, error) &&
      ReadFamily(f, BBK_RECORDS_OBD, &bbk_cursor_next_obd, &day->obd, error) &&
      ReadFamily(f, BBK_RECORDS_PERSONNEL, &bbk_cursor_next_personnel, &day->people, error) &&
      ReadFamily(f, BBK_RECORDS_STATUS_CAMERA_EVENT, &bbk_cursor_next_camera_event, &day->events,
                 error);
  if (!read) *error = name + ": " + *error;
  return read;
}

bool WriteDayCsvs(const CsvDay& day, const std::string& dir, std::string* error) {
  // Wrapped in a vector of one so that the header takes the same path as the record families;
  // ReadDayCsvs expects exactly this one row.
  const std::vector<HeaderRow> header = {day.header};
  // The directory must exist before the first file is opened. A family with no records still gets
  // its CSV, and a failure midway leaves the CSVs already committed in place.
  return MakeDirectory(dir, error) &&
         WriteFamily(dir, kHeaderCsv, HeaderColumns(), header, error) &&
         WriteFamily(dir, kStatusCsv, StatusColumns(), day.status, error) &&
         WriteFamily(dir, kAlarmCsv, AlarmColumns(), day.alarms, error) &&
         WriteFamily(dir, kTransitBusCsv, TransitBusColumns(), day.transit, error) &&
         WriteFamily(dir, kCarBusCsv, CarBusColumns(), day.car, error) &&
         WriteFamily(dir, kObdCsv, ObdColumns(), day.obd, error) &&
         WriteFamily(dir, kPersonnelCsv, PersonnelColumns(), day.people, error) &&
         WriteFamily(dir, kCameraEventCsv, CameraEventColumns(), day.events, error);
}

}  // namespace tools
}  // namespace bbkconv
