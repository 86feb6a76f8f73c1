// bbkconv._bbkconv.write: a file from columns of each record family, through
// the C writer (bbk_writer_*).
#include <pybind11/pybind11.h>

#include <string>
#include <type_traits>
#include <vector>

#include <bbkconv/bbk.h>

#include "bindings.h"
#include "columns.h"
#include "handles.h"
#include "native_error.h"
#include "record_fields.h"

namespace py = pybind11;

namespace bbkconv_python {
namespace {

// The header texts; the strings own what the C struct points at.
struct HeaderTexts {
  std::string date, terminal_id, device_cmp, device_lce, device_dbv, device_dmcu;
  std::string input_names[9];
  // Tells a missing date from an empty one, which the string alone can't.
  bool has_date = false;
};

HeaderTexts ReadHeader(const py::dict& header) {
  HeaderTexts texts;
  // A missing key or None leaves *out empty and returns false. Only the date's result is used.
  const auto text = [&header](const char* key, std::string* out) {
    if (!header.contains(key) || header[key].is_none()) return false;
    *out = header[key].cast<std::string>();
    return true;
  };
  // Runs before any value is read, so a misspelt key raises an error and is not silently dropped.
  for (const auto& item : header) {
    const std::string key = item.first.cast<std::string>();
    if (key != "date" && key != "terminal_id" && key != "device_cmp" && key != "device_lce" &&
        key != "device_dbv" && key != "device_dmcu" && key != "input_names") {
      throw py::value_error("unknown header field '" + key + "'");
    }
  }
  texts.has_date = text("date", &texts.date);
  text("terminal_id", &texts.terminal_id);
  text("device_cmp", &texts.device_cmp);
  text("device_lce", &texts.device_lce);
  text("device_dbv", &texts.device_dbv);
  text("device_dmcu", &texts.device_dmcu);
  if (header.contains("input_names")) {
    const py::sequence names = header["input_names"];
    if (py::len(names) > 9) throw py::value_error("a header names at most 9 inputs");
    // Fewer than 9 names leave the rest empty: 3 names fill elements 0 to 2.
    for (size_t i = 0; i < py::len(names); ++i) texts.input_names[i] = names[i].cast<std::string>();
  }
  return texts;
}

// The result only borrows its characters, so texts must outlive it and stay unmoved: a short
// string may keep its characters inside the string object itself.
bbk_write_header_t HeaderOf(const HeaderTexts& texts) {
  bbk_write_header_t header{};
  header.date = texts.has_date ? texts.date.c_str() : nullptr;
  header.terminal_id = texts.terminal_id.c_str();
  header.device_cmp = texts.device_cmp.c_str();
  header.device_lce = texts.device_lce.c_str();
  header.device_dbv = texts.device_dbv.c_str();
  header.device_dmcu = texts.device_dmcu.c_str();
  for (int i = 0; i < 9; ++i) header.input_names[i] = texts.input_names[i].c_str();
  return header;
}

// Ties a record type to its C function, so pairing a struct with another family's add call does
// not compile.
template <typename R>
using AddFunction = int (*)(bbk_writer_t*, const R*, bbk_error_t*);

// The records of columns, added to writer in row order.
template <typename R>
void AddRecords(bbk_writer_t* writer, int family, const py::dict& columns, AddFunction<R> add) {
  const std::vector<Field> fields = RecordFields(family);
  // The vector zeroes its records, so a member without a column starts as 0.
  std::vector<R> records(ColumnRows(fields, columns));
  ColumnsToRecords(fields, columns, reinterpret_cast<uint8_t*>(records.data()), records.size(),
                   sizeof(R));
  // The columns are C records by now, so the loop needs no Python. If Check throws, unwinding
  // takes the GIL back before the exception leaves this function.
  py::gil_scoped_release release;
  for (R& record : records) {
    if constexpr (std::is_same_v<R, bbk_alarm_t>) {
      record.text_is_utf8 = 1;  // Python's texts are handed over as UTF-8
    }
    bbk_error_t error;
    // Stops at the first record that fails. The rows before it have already gone to the writer.
    Check(add(writer, &record, &error), error);
  }
}

void AddTable(bbk_writer_t* writer, int family, const py::dict& columns) {
  switch (family) {
    case BBK_RECORDS_STATUS:
      return AddRecords<bbk_status_t>(writer, family, columns, bbk_writer_add_status);
    case BBK_RECORDS_ALARM:
      return AddRecords<bbk_alarm_t>(writer, family, columns, bbk_writer_add_alarm);
    case BBK_RECORDS_TRANSIT_BUS:
      return AddRecords<bbk_transit_bus_t>(writer, family, columns, bbk_writer_add_transit);
    case BBK_RECORDS_CAR_BUS:
      return AddRecords<bbk_car_bus_t>(writer, family, columns, bbk_writer_add_car);
    case BBK_RECORDS_OBD: return AddRecords<bbk_obd_t>(writer, family, columns, bbk_writer_add_obd);
    case BBK_RECORDS_PERSONNEL:
      return AddRecords<bbk_personnel_t>(writer, family, columns, bbk_writer_add_personnel);
    case BBK_RECORDS_STATUS_CAMERA_EVENT:
      return AddRecords<bbk_camera_event_t>(writer, family, columns, bbk_writer_add_camera_event);
    // The camera alarm, camera status and camera event families have columns in RecordFields but
    // no case here, so they end in this error too.
    default:
      throw py::value_error("the writer takes no records of family " + std::to_string(family));
  }
}

void Write(const std::string& path, const py::dict& header, const py::list& tables,
           int compression_level) {
  // The header is read before the file is opened, so an unknown key raises before the C API sees
  // the path. texts stays alive to the end because write_header points into it.
  const HeaderTexts texts = ReadHeader(header);
  const bbk_write_header_t write_header = HeaderOf(texts);
  bbk_write_options_t options = BBK_WRITE_OPTIONS_INIT;
  options.compression_level = compression_level;
  bbk_error_t error;
  bbk_writer_t* raw = nullptr;
  Check(bbk_writer_open(path.c_str(), &options, &raw, &error), error);
  // Closes the writer on every way out, after a successful finish as well as when a table throws.
  const WriterPtr writer(raw);
  Check(bbk_writer_set_header(writer.get(), &write_header, &error), error);
  for (const py::handle table : tables) {
    // Each table is a pair of family number and dict of columns, added in list order.
    const py::tuple entry = py::reinterpret_borrow<py::tuple>(table);
    AddTable(writer.get(), entry[0].cast<int>(), entry[1].cast<py::dict>());
  }
  int code;
  {
    py::gil_scoped_release release;
    // Comes after the last table. code is declared outside the block so that the check can follow
    // once the GIL is held again.
    code = bbk_writer_finish(writer.get(), &error);
  }
  Check(code, error);
}

}  // namespace

void BindWrite(py::module_& module) {
  module.def("write", &Write, py::arg("path"), py::arg("header"), py::arg("tables"),
             py::arg("compression_level") = BBK_COMPRESSION_DEFAULT);
}

}  // namespace bbkconv_python
