// bbkconv._bbkconv.File: opening a file from a path or bytes, its header and
// stream directory, and the records of each family as columns. Every C call
// and every array fill runs with the GIL released.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <bbkconv/bbk.h>

#include "bindings.h"
#include "columns.h"
#include "handles.h"
#include "native_error.h"
#include "native_file.h"
#include "record_fields.h"

namespace py = pybind11;

namespace bbkconv_python {

// Opens recorder files for Python and reads their header, streams and records. Both openers wrap
// the C file in a shared pointer, and each operation starts by taking its own reference through
// Handle, which raises ValueError once the file is closed. That reference keeps the C file alive
// until the operation ends, even if another thread closes the object while the GIL is released.
// For records, the family number selects a struct type and a cursor function; ReadAll gathers the
// structs and RecordsToColumns turns them into columns.
std::shared_ptr<const bbk_file_t> NativeFile::Handle() const {
  if (file_ == nullptr) throw py::value_error("the file is closed");
  return file_;
}

namespace {

// The deleter closes the file when the last reference goes; the cast is needed because the file is
// shared as const. A shared_ptr runs its deleter for a null pointer too, so the openers call Check
// before they come here.
std::shared_ptr<const bbk_file_t> Own(bbk_file_t* file) {
  return std::shared_ptr<const bbk_file_t>(
      file, [](const bbk_file_t* f) { bbk_file_close(const_cast<bbk_file_t*>(f)); });
}

NativeFile OpenPath(const std::string& path) {
  bbk_error_t error;
  bbk_file_t* file = nullptr;
  int code;
  {
    // The path is already a C++ string, so the open, which may wait for the disk, needs no Python
    // object.
    py::gil_scoped_release release;
    code = bbk_file_open(path.c_str(), &file, &error);
  }
  Check(code, error);
  return NativeFile(Own(file));
}

NativeFile OpenImage(const py::buffer& bytes) {
  // Holds the buffer for the whole call, so that a bytearray, for one, cannot be resized while the
  // C side reads it without the GIL.
  const py::buffer_info info = bytes.request();
  bbk_error_t error;
  bbk_file_t* file = nullptr;
  int code;
  {
    py::gil_scoped_release release;
    // The size is in elements and has to become bytes: 100 elements of 4 bytes make 400. The
    // buffer is given back when this function returns and NativeFile keeps no reference to it, so
    // the image mode must be the copying one.
    code = bbk_file_open_image(info.ptr, static_cast<size_t>(info.size * info.itemsize),
                               BBK_IMAGE_COPY, &file, &error);
  }
  Check(code, error);
  return NativeFile(Own(file));
}

py::dict Header(const NativeFile& native) {
  // Held until the dict is complete, so nothing that the header may point to in the file is freed
  // during the conversion.
  const auto file = native.Handle();
  bbk_header_t header;
  bbk_error_t error;
  Check(bbk_file_header(file.get(), &header, &error), error);
  py::list input_names;
  for (const char* name : header.input_names) input_names.append(py::str(name));
  py::dict out;
  out["format_version"] = header.format_version;
  out["date"] = header.date;
  out["terminal_id"] = header.terminal_id;
  out["device_cmp"] = header.device_cmp;
  out["device_lce"] = header.device_lce;
  out["device_dbv"] = header.device_dbv;
  out["device_dmcu"] = header.device_dmcu;
  out["input_names"] = input_names;
  out["start_time_key"] = header.start_time_key;
  out["end_time_key"] = header.end_time_key;
  out["stream_count"] = header.stream_count;
  return out;
}

py::list Streams(const NativeFile& native) {
  const auto file = native.Handle();
  bbk_header_t header;
  bbk_error_t error;
  Check(bbk_file_header(file.get(), &header, &error), error);
  py::list streams;
  // The index reported is the one the C call takes, so Python can match a stream to its place in
  // the directory. An error at one stream ends the whole call, without a partial list.
  for (int32_t i = 0; i < header.stream_count; ++i) {
    bbk_stream_info_t info;
    Check(bbk_file_stream_info(file.get(), i, &info, &error), error);
    py::dict stream;
    stream["index"] = i;
    stream["kind"] = info.kind;
    stream["storage_type"] = info.storage_type;
    stream["camera_id"] = info.camera_id;
    stream["file_offset"] = info.file_offset;
    stream["stored_size"] = info.stored_size;
    stream["decoded_size"] = info.decoded_size;
    streams.append(stream);
  }
  return streams;
}

// Ties the cursor function to the record type: passing the function of another struct does not
// compile.
template <typename R>
using NextFunction = int (*)(bbk_cursor_t*, R*, bbk_error_t*);

// Every record of family that the ranges admit. Runs without the GIL.
template <typename R>
std::vector<R> ReadAll(const bbk_file_t* file, int family, const char* camera_id,
                       const std::vector<bbk_time_range_t>& ranges, NextFunction<R> next) {
  bbk_read_options_t options = BBK_READ_OPTIONS_INIT;
  // The options only borrow the ranges, which live in Records until the read is over.
  options.time_ranges = ranges.data();
  options.time_range_count = ranges.size();
  bbk_error_t error;
  bbk_cursor_t* raw = nullptr;
  Check(bbk_cursor_open(file, family, camera_id, &options, &raw, &error), error);
  // Takes the cursor over only after the open was checked. From here it is released on every way
  // out, also when next fails or the vector cannot grow, and always before the caller's file
  // reference.
  const CursorPtr cursor(raw);
  std::vector<R> records;
  for (;;) {
    // Zeroed anew for each record, so a field that next leaves alone reads as zero and not as the
    // value of the record before.
    R record{};
    const int code = next(cursor.get(), &record, &error);
    // The order matters: Check raises the real failures, so a code other than BBK_OK that gets
    // past it means the end, and the empty record is not added.
    Check(code, error);
    if (code != BBK_OK) break;
    records.push_back(record);
  }
  return records;
}

template <typename R>
py::dict ReadColumns(const bbk_file_t* file, int family, const std::optional<std::string>& camera,
                     const std::vector<bbk_time_range_t>& ranges, NextFunction<R> next) {
  // All records are gathered before any column is built, because the columns are filled in one
  // pass per field over a single array. Memory must therefore hold the structs and the columns at
  // once.
  std::vector<R> records;
  {
    py::gil_scoped_release release;
    // No camera becomes a null pointer, which stays distinct from an empty camera name.
    records = ReadAll<R>(file, family, camera ? camera->c_str() : nullptr, ranges, next);
  }
  return RecordsToColumns(RecordFields(family), reinterpret_cast<const uint8_t*>(records.data()),
                          records.size(), sizeof(R));
}

py::dict Records(const NativeFile& native, int family, std::optional<std::string> camera_id,
                 const std::vector<std::pair<int32_t, int32_t>>& time_ranges) {
  // The shared pointer has to be kept in a variable. Taking the raw pointer from a temporary would
  // let a close in another thread free the file during the read.
  const auto handle = native.Handle();
  const bbk_file_t* file = handle.get();
  std::vector<bbk_time_range_t> ranges;
  for (const auto& range : time_ranges) ranges.push_back({range.first, range.second});
  const auto& camera = camera_id;
  // The struct chosen here must be the one that RecordFields describes for the same family.
  // Families may share a struct: alarms and camera alarms both use bbk_alarm_t, and the family
  // number passed along tells the cursor which to read.
  switch (family) {
    case BBK_RECORDS_STATUS:
      return ReadColumns<bbk_status_t>(file, family, camera, ranges, bbk_cursor_next_status);
    case BBK_RECORDS_ALARM:
    case BBK_RECORDS_CAMERA_ALARM:
      return ReadColumns<bbk_alarm_t>(file, family, camera, ranges, bbk_cursor_next_alarm);
    case BBK_RECORDS_TRANSIT_BUS:
      return ReadColumns<bbk_transit_bus_t>(file, family, camera, ranges,
                                            bbk_cursor_next_transit_bus);
    case BBK_RECORDS_CAR_BUS:
      return ReadColumns<bbk_car_bus_t>(file, family, camera, ranges, bbk_cursor_next_car_bus);
    case BBK_RECORDS_OBD:
      return ReadColumns<bbk_obd_t>(file, family, camera, ranges, bbk_cursor_next_obd);
    case BBK_RECORDS_PERSONNEL:
      return ReadColumns<bbk_personnel_t>(file, family, camera, ranges, bbk_cursor_next_personnel);
    case BBK_RECORDS_CAMERA_STATUS:
      return ReadColumns<bbk_camera_status_t>(file, family, camera, ranges,
                                              bbk_cursor_next_camera_status);
    case BBK_RECORDS_CAMERA_EVENT:
    case BBK_RECORDS_STATUS_CAMERA_EVENT:
      return ReadColumns<bbk_camera_event_t>(file, family, camera, ranges,
                                             bbk_cursor_next_camera_event);
    default: throw py::value_error("unknown record family " + std::to_string(family));
  }
}

// The column names and numpy dtypes of family, in column order.
std::vector<std::pair<std::string, std::string>> Columns(int family) {
  std::vector<std::pair<std::string, std::string>> columns;
  // Uses the same table and dtype function as the reading, so the list agrees with what records()
  // returns and needs no open file. Texts are listed as "O", though records() gives them as lists.
  for (const Field& field : RecordFields(family)) {
    columns.emplace_back(field.name, ColumnDtype(field));
  }
  return columns;
}

}  // namespace

void BindFile(py::module_& module) {
  // There is no Python constructor: a File comes only from open_path or open_image.
  py::class_<NativeFile>(module, "File")
      .def_property_readonly("closed", &NativeFile::closed)
      .def("close", &NativeFile::Close)
      .def("header", &Header)
      .def("streams", &Streams)
      .def("records", &Records, py::arg("family"), py::arg("camera_id") = py::none(),
           py::arg("time_ranges") = std::vector<std::pair<int32_t, int32_t>>{});
  module.def("open_path", &OpenPath, py::arg("path"));
  module.def("open_image", &OpenImage, py::arg("image"));
  module.def("columns", &Columns, py::arg("family"));
}

}  // namespace bbkconv_python
