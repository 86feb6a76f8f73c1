// The C++17 face of bbk.h: header-only, namespace bbk, over the C functions
// and nothing else: reading, validation and writing.
//
// Errors. Every C call that fails (a negative bbk_code_t) throws bbk::Error,
// a std::runtime_error carrying the C error's code, stream and offset. A
// cursor's two ends, BBK_DONE and BBK_STOPPED, are not errors: iteration
// simply ends, and the cursor's stopped() tells the two apart. Exceptions
// suit a C++ host that reads a file whole in a loop: the failure of a read
// leaves nothing to resume, and the C codes stay a call away through the
// handle() of each class.
//
// Ownership. bbk::File, the cursor classes, bbk::Report and bbk::Writer own
// their C handles and are move-only. REQUIRES: a cursor is destroyed before
// the File it reads.
// Threads as in bbk.h: a const File may be shared, a cursor belongs to one
// thread at a time.
//
//   bbk::File file = bbk::File::open("day.bbk");
//   for (const bbk_status_t& s : file.status()) { ... }
//   for (const bbk_alarm_t& a : file.alarms(bbk::ReadOptions().add_range(80000, 120000))) { ... }
//   bbk::Report report = bbk::ValidateFile("day.bbk");
#ifndef BBKCONV_BBK_HPP_
#define BBKCONV_BBK_HPP_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bbkconv/bbk.h"

namespace bbk {

// A failed C call: what() is the C error's message.
class Error : public std::runtime_error {
 public:
  explicit Error(const bbk_error_t& error)
      : std::runtime_error(error.message),
        code_(error.code),
        stream_index_(error.stream_index),
        file_offset_(error.file_offset) {}

  int code() const noexcept { return code_; }                      // a bbk_code_t
  int32_t stream_index() const noexcept { return stream_index_; }  // or -1
  int64_t file_offset() const noexcept { return file_offset_; }    // or -1

 private:
  int code_;
  int32_t stream_index_;
  int64_t file_offset_;
};

namespace detail {

// Throws for an error code; returns the others (BBK_OK, BBK_DONE, BBK_STOPPED).
inline int Check(int code, const bbk_error_t& error) {
  if (code < 0) throw Error(error);
  return code;
}

}  // namespace detail

// The read options of a cursor: time-of-day ranges, a stop flag and a
// progress function, as bbk_read_options_t describes them. A cursor copies
// the ranges when it opens, so the options may go away afterwards; the stop
// flag and progress user must live as long as the cursor.
class ReadOptions {
 public:
  // Adds the range start..end of time keys (hour * 10000 + minute * 100 +
  // second), both ends included.
  ReadOptions& add_range(int32_t start_time_key, int32_t end_time_key) {
    ranges_.push_back(bbk_time_range_t{start_time_key, end_time_key});
    return *this;
  }
  ReadOptions& stop_flag(const volatile uint8_t* flag) {
    stop_flag_ = flag;
    return *this;
  }
  ReadOptions& progress(bbk_progress_fn function, void* user) {
    progress_ = function;
    progress_user_ = user;
    return *this;
  }

  // The C options, pointing into this object: valid while it lives unchanged.
  bbk_read_options_t c_options() const {
    bbk_read_options_t options = BBK_READ_OPTIONS_INIT;
    options.time_ranges = ranges_.data();
    options.time_range_count = ranges_.size();
    options.stop_flag = stop_flag_;
    options.progress = progress_;
    options.progress_user = progress_user_;
    return options;
  }

 private:
  std::vector<bbk_time_range_t> ranges_;
  const volatile uint8_t* stop_flag_ = nullptr;
  bbk_progress_fn progress_ = nullptr;
  void* progress_user_ = nullptr;
};

// The records of one family, read with Next (one of bbk.h's
// bbk_cursor_next_* functions). Iterating hands out each record once: the
// cursor is an input range, and its begin() reads the first record.
template <typename Record, int (*Next)(bbk_cursor_t*, Record*, bbk_error_t*)>
class Cursor {
 public:
  // Takes ownership of an open C cursor of Record's family.
  explicit Cursor(bbk_cursor_t* handle) noexcept : handle_(handle) {}
  Cursor(Cursor&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)),
        record_(other.record_),
        stopped_(other.stopped_) {}
  Cursor& operator=(Cursor&& other) noexcept {
    if (this != &other) {
      bbk_cursor_close(handle_);
      handle_ = std::exchange(other.handle_, nullptr);
      record_ = other.record_;
      stopped_ = other.stopped_;
    }
    return *this;
  }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  ~Cursor() { bbk_cursor_close(handle_); }

  // The next record into *out: true; false at the end or once stopped.
  // Throws Error as the C function fails.
  bool next(Record* out) {
    bbk_error_t error;
    const int code = detail::Check(Next(handle_, out, &error), error);
    if (code == BBK_STOPPED) stopped_ = true;
    return code == BBK_OK;
  }

  // True when the host's stop flag ended the cursor.
  bool stopped() const noexcept { return stopped_; }

  bbk_cursor_t* handle() const noexcept { return handle_; }

  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Record;
    using difference_type = std::ptrdiff_t;
    using pointer = const Record*;
    using reference = const Record&;

    iterator() = default;
    reference operator*() const { return cursor_->record_; }
    pointer operator->() const { return &cursor_->record_; }
    iterator& operator++() {
      if (!cursor_->next(&cursor_->record_)) cursor_ = nullptr;
      return *this;
    }
    // Input iterators share one record: the copy names the record read next.
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.cursor_ == b.cursor_; }
    friend bool operator!=(const iterator& a, const iterator& b) { return !(a == b); }

   private:
    friend class Cursor;
    explicit iterator(Cursor* cursor) : cursor_(cursor) {}
    Cursor* cursor_ = nullptr;  // null at the end
  };

  // Reads the first (or next) record; REQUIRES: called once per pass.
  iterator begin() { return ++iterator(this); }
  iterator end() { return iterator(); }

 private:
  bbk_cursor_t* handle_;
  Record record_{};
  bool stopped_ = false;
};

using StatusCursor = Cursor<bbk_status_t, bbk_cursor_next_status>;
using AlarmCursor = Cursor<bbk_alarm_t, bbk_cursor_next_alarm>;
using TransitBusCursor = Cursor<bbk_transit_bus_t, bbk_cursor_next_transit_bus>;
using CarBusCursor = Cursor<bbk_car_bus_t, bbk_cursor_next_car_bus>;
using ObdCursor = Cursor<bbk_obd_t, bbk_cursor_next_obd>;
using PersonnelCursor = Cursor<bbk_personnel_t, bbk_cursor_next_personnel>;
using CameraStatusCursor = Cursor<bbk_camera_status_t, bbk_cursor_next_camera_status>;
using CameraEventCursor = Cursor<bbk_camera_event_t, bbk_cursor_next_camera_event>;
// Records of several families in one pass; each record's family names its
// member of bbk_record_t::as.
using RecordCursor = Cursor<bbk_record_t, bbk_cursor_next_record>;

// An open black-box file.
class File {
 public:
  // bbk_file_open; throws Error.
  static File open(const std::string& path) {
    bbk_file_t* handle = nullptr;
    bbk_error_t error;
    detail::Check(bbk_file_open(path.c_str(), &handle, &error), error);
    return File(handle);
  }
  // bbk_file_open_image; with BBK_IMAGE_BORROW the bytes must outlive the
  // File. Throws Error.
  static File open_image(const void* bytes, size_t size, bbk_image_mode_t mode) {
    bbk_file_t* handle = nullptr;
    bbk_error_t error;
    detail::Check(bbk_file_open_image(bytes, size, mode, &handle, &error), error);
    return File(handle);
  }
  static File open_image(const std::vector<uint8_t>& bytes, bbk_image_mode_t mode) {
    return open_image(bytes.data(), bytes.size(), mode);
  }

  File(File&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      bbk_file_close(handle_);
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { bbk_file_close(handle_); }

  // The header; its texts live as long as the File.
  bbk_header_t header() const {
    bbk_header_t header;
    bbk_error_t error;
    detail::Check(bbk_file_header(handle_, &header, &error), error);
    return header;
  }

  // The stream directory in file order; the camera ids live as long as the
  // File.
  std::vector<bbk_stream_info_t> streams() const {
    std::vector<bbk_stream_info_t> streams(static_cast<size_t>(header().stream_count));
    for (size_t i = 0; i < streams.size(); ++i) {
      bbk_error_t error;
      detail::Check(bbk_file_stream_info(handle_, static_cast<int32_t>(i), &streams[i], &error),
                    error);
    }
    return streams;
  }

  // The ids of the file's camera streams, in directory order, each once.
  std::vector<std::string> cameras() const {
    std::vector<std::string> ids;
    for (const bbk_stream_info_t& stream : streams()) {
      const std::string id = stream.camera_id;
      if (stream.kind != BBK_STREAM_CAMERA || id.empty()) continue;
      bool seen = false;
      for (const std::string& known : ids) seen = seen || known == id;
      if (!seen) ids.push_back(id);
    }
    return ids;
  }

  // Stream index decompressed (bbk_file_read_stream). Throws Error.
  std::vector<uint8_t> read_stream(int32_t index) const {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    bbk_error_t error;
    detail::Check(bbk_file_read_stream(handle_, index, &bytes, &size, &error), error);
    std::unique_ptr<uint8_t, void (*)(void*)> owned(bytes, bbk_free);
    return std::vector<uint8_t>(bytes, bytes + size);
  }

  // The record families; each opens a cursor (bbk_cursor_open) and throws
  // Error when it cannot, BBK_ENOTFOUND for a file without the family.
  StatusCursor status(const ReadOptions& options = ReadOptions()) const {
    return StatusCursor(OpenCursor(BBK_RECORDS_STATUS, nullptr, options));
  }
  AlarmCursor alarms(const ReadOptions& options = ReadOptions()) const {
    return AlarmCursor(OpenCursor(BBK_RECORDS_ALARM, nullptr, options));
  }
  TransitBusCursor transit_bus(const ReadOptions& options = ReadOptions()) const {
    return TransitBusCursor(OpenCursor(BBK_RECORDS_TRANSIT_BUS, nullptr, options));
  }
  CarBusCursor car_bus(const ReadOptions& options = ReadOptions()) const {
    return CarBusCursor(OpenCursor(BBK_RECORDS_CAR_BUS, nullptr, options));
  }
  ObdCursor obd(const ReadOptions& options = ReadOptions()) const {
    return ObdCursor(OpenCursor(BBK_RECORDS_OBD, nullptr, options));
  }
  PersonnelCursor personnel(const ReadOptions& options = ReadOptions()) const {
    return PersonnelCursor(OpenCursor(BBK_RECORDS_PERSONNEL, nullptr, options));
  }
  // The camera events the status stream carries.
  CameraEventCursor status_camera_events(const ReadOptions& options = ReadOptions()) const {
    return CameraEventCursor(OpenCursor(BBK_RECORDS_STATUS_CAMERA_EVENT, nullptr, options));
  }
  CameraStatusCursor camera_status(const std::string& camera_id,
                                   const ReadOptions& options = ReadOptions()) const {
    return CameraStatusCursor(OpenCursor(BBK_RECORDS_CAMERA_STATUS, camera_id.c_str(), options));
  }
  CameraEventCursor camera_events(const std::string& camera_id,
                                  const ReadOptions& options = ReadOptions()) const {
    return CameraEventCursor(OpenCursor(BBK_RECORDS_CAMERA_EVENT, camera_id.c_str(), options));
  }
  AlarmCursor camera_alarms(const std::string& camera_id,
                            const ReadOptions& options = ReadOptions()) const {
    return AlarmCursor(OpenCursor(BBK_RECORDS_CAMERA_ALARM, camera_id.c_str(), options));
  }

  // Several families of one stream in one pass (bbk_cursor_open_families):
  // families is a set of BBK_FAMILY_BIT()s, camera_id empty for the
  // status stream's and the personnel.
  RecordCursor records(unsigned families, const ReadOptions& options = ReadOptions(),
                       const std::string& camera_id = std::string()) const {
    const bbk_read_options_t c_options = options.c_options();
    bbk_cursor_t* cursor = nullptr;
    bbk_error_t error;
    detail::Check(
        bbk_cursor_open_families(handle_, families, camera_id.empty() ? nullptr : camera_id.c_str(),
                                 &c_options, &cursor, &error),
        error);
    return RecordCursor(cursor);
  }

  const bbk_file_t* handle() const noexcept { return handle_; }

 private:
  explicit File(bbk_file_t* handle) noexcept : handle_(handle) {}

  bbk_cursor_t* OpenCursor(int family, const char* camera_id, const ReadOptions& options) const {
    const bbk_read_options_t c_options = options.c_options();
    bbk_cursor_t* cursor = nullptr;
    bbk_error_t error;
    detail::Check(bbk_cursor_open(handle_, family, camera_id, &c_options, &cursor, &error), error);
    return cursor;
  }

  bbk_file_t* handle_;
};

// ---- Validation -------------------------------------------------------

// One problem of a validation report, its message copied so that it
// outlives the report.
struct Problem {
  int32_t area = 0;             // a bbk_area_t
  int32_t code = 0;             // a bbk_problem_code_t
  int32_t stream_index = -1;    // -1 when none
  int32_t record_index = -1;    // -1 when none
  int64_t file_offset = -1;     // -1 when none
  int64_t decoded_offset = -1;  // -1 when none
  std::string message;
};

// Owns a bbk_report_t; move-only.
class Report {
 public:
  Report() = default;
  // Takes ownership of report; stopped tells that the stop flag ended the
  // checks.
  explicit Report(bbk_report_t* report, bool stopped = false) noexcept
      : report_(report), stopped_(stopped) {}
  Report(Report&& other) noexcept
      : report_(std::exchange(other.report_, nullptr)), stopped_(other.stopped_) {}
  Report& operator=(Report&& other) noexcept {
    if (this != &other) {
      bbk_report_free(report_);
      report_ = std::exchange(other.report_, nullptr);
      stopped_ = other.stopped_;
    }
    return *this;
  }
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;
  ~Report() { bbk_report_free(report_); }

  size_t size() const noexcept { return bbk_report_count(report_); }
  bool empty() const noexcept { return size() == 0; }
  // True when the problem limit ended the checks.
  bool truncated() const noexcept { return bbk_report_truncated(report_) != 0; }
  // True when the host's stop flag ended the checks.
  bool stopped() const noexcept { return stopped_; }

  // Problem index; throws Error (BBK_EINVAL) for an index out of range.
  Problem at(size_t index) const {
    bbk_problem_t p;
    bbk_error_t error;
    detail::Check(bbk_report_problem(report_, index, &p, &error), error);
    return Problem{p.area,        p.code,           p.stream_index,        p.record_index,
                   p.file_offset, p.decoded_offset, std::string(p.message)};
  }
  std::vector<Problem> problems() const {
    std::vector<Problem> all;
    all.reserve(size());
    for (size_t i = 0; i < size(); ++i) all.push_back(at(i));
    return all;
  }

  const bbk_report_t* handle() const noexcept { return report_; }

 private:
  bbk_report_t* report_ = nullptr;
  bool stopped_ = false;
};

namespace detail {

// The report of a validate call: BBK_OK and BBK_STOPPED give one, an error
// code throws.
inline Report TakeReport(int code, bbk_report_t* report, const bbk_error_t& error) {
  Report owned(report, code == BBK_STOPPED);
  Check(code, error);
  return owned;
}

}  // namespace detail

// Validates the file at path (bbk_validate_file): a damaged file is a
// report with problems, not an error. Throws Error when the checks cannot
// run (BBK_EINVAL, BBK_EIO, BBK_ENOMEM). options may be null (the defaults).
inline Report ValidateFile(const std::string& path,
                           const bbk_validate_options_t* options = nullptr) {
  bbk_report_t* report = nullptr;
  bbk_error_t error;
  const int code = bbk_validate_file(path.c_str(), options, &report, &error);
  return detail::TakeReport(code, report, error);
}

// Validates size bytes of a file image (bbk_validate_image), which stay
// unchanged during the call. Throws as ValidateFile.
inline Report ValidateImage(const void* bytes, size_t size,
                            const bbk_validate_options_t* options = nullptr) {
  bbk_report_t* report = nullptr;
  bbk_error_t error;
  const int code = bbk_validate_image(bytes, size, options, &report, &error);
  return detail::TakeReport(code, report, error);
}

// ---- Writing ----------------------------------------------------------

// Owns a bbk_writer_t: the records of one file, written whole by finish().
// Move-only; destroying a writer that did not finish writes nothing. Every
// method throws Error on failure. The records the cursors hand out may be
// added unchanged. One thread at a time per writer.
//
//   bbk::Writer writer("day.bbk");
//   writer.set_header(header);
//   for (const bbk_status_t& s : file.status()) writer.add(s);
//   writer.finish();
class Writer {
 public:
  // bbk_writer_open; options may be null (BBK_WRITE_OPTIONS_INIT).
  explicit Writer(const std::string& path, const bbk_write_options_t* options = nullptr) {
    bbk_error_t error;
    detail::Check(bbk_writer_open(path.c_str(), options, &writer_, &error), error);
  }
  Writer(Writer&& other) noexcept : writer_(std::exchange(other.writer_, nullptr)) {}
  Writer& operator=(Writer&& other) noexcept {
    if (this != &other) {
      bbk_writer_close(writer_);
      writer_ = std::exchange(other.writer_, nullptr);
    }
    return *this;
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { bbk_writer_close(writer_); }

  // bbk_writer_set_header: the texts are copied.
  void set_header(const bbk_write_header_t& header) {
    bbk_error_t error;
    detail::Check(bbk_writer_set_header(writer_, &header, &error), error);
  }

  // bbk_writer_set_threads: the threads of BBK_COMPRESSOR_PARALLEL (0: the
  // machine's cores, at most 8). Since 1.2.
  void set_threads(int32_t threads) {
    bbk_error_t error;
    detail::Check(bbk_writer_set_threads(writer_, threads, &error), error);
  }

  // bbk_writer_set_layout: a BBK_LAYOUT_* value, before any record. Since 1.4.
  void set_layout(int32_t layout) {
    bbk_error_t error;
    detail::Check(bbk_writer_set_layout(writer_, layout, &error), error);
  }

  // bbk_writer_add_*: one record of its family, copied.
  void add(const bbk_status_t& record) { Add(bbk_writer_add_status, record); }
  void add(const bbk_alarm_t& record) { Add(bbk_writer_add_alarm, record); }
  void add(const bbk_transit_bus_t& record) { Add(bbk_writer_add_transit, record); }
  void add(const bbk_car_bus_t& record) { Add(bbk_writer_add_car, record); }
  void add(const bbk_obd_t& record) { Add(bbk_writer_add_obd, record); }
  void add(const bbk_personnel_t& record) { Add(bbk_writer_add_personnel, record); }
  void add(const bbk_camera_event_t& record) { Add(bbk_writer_add_camera_event, record); }

  // Writes the file (bbk_writer_finish); a writer finishes once.
  void finish() {
    bbk_error_t error;
    detail::Check(bbk_writer_finish(writer_, &error), error);
  }

  bbk_writer_t* handle() const noexcept { return writer_; }

 private:
  template <typename Record>
  void Add(int (*add_record)(bbk_writer_t*, const Record*, bbk_error_t*), const Record& record) {
    bbk_error_t error;
    detail::Check(add_record(writer_, &record, &error), error);
  }

  bbk_writer_t* writer_ = nullptr;
};

// bbk_file_replace_stream; camera_id is empty for the status and personnel
// streams. Throws Error.
inline void ReplaceStream(const std::string& path, bbk_stream_kind_t kind,
                          const std::string& camera_id, const void* bytes, size_t size,
                          const bbk_write_options_t* options = nullptr) {
  bbk_error_t error;
  detail::Check(
      bbk_file_replace_stream(path.c_str(), kind, camera_id.c_str(), bytes, size, options, &error),
      error);
}

// bbk_merge_files: inputs.front() is the base file. Throws Error.
inline void MergeFiles(const std::vector<std::string>& inputs, const std::string& output,
                       const bbk_write_options_t* options = nullptr) {
  std::vector<const char*> paths;
  paths.reserve(inputs.size());
  for (const std::string& input : inputs) paths.push_back(input.c_str());
  bbk_error_t error;
  detail::Check(bbk_merge_files(paths.data(), paths.size(), output.c_str(), options, &error),
                error);
}

}  // namespace bbk

#endif  // BBKCONV_BBK_HPP_
