// bbkconv._bbkconv.validate: the problems the library finds in a file, from
// its path or its bytes.
#include <pybind11/pybind11.h>

#include <string>

#include <bbkconv/bbk.h>

#include "bindings.h"
#include "handles.h"
#include "native_error.h"

namespace py = pybind11;

namespace bbkconv_python {
namespace {

// Returns string literals, so the caller has nothing to free. A number without a case still gets a
// name, and its problem is reported like the others.
const char* AreaName(int32_t area) {
  switch (area) {
    case BBK_AREA_CONTAINER: return "container";
    case BBK_AREA_DIRECTORY: return "directory";
    case BBK_AREA_GZIP: return "gzip";
    case BBK_AREA_DOCUMENT: return "document";
    case BBK_AREA_RECORD: return "record";
    default: return "unknown";
  }
}

// -1, the C API's "none", is None.
py::object OrNone(int64_t value) { return value < 0 ? py::none() : py::object(py::int_(value)); }

// Borrows the report and needs the GIL, as it creates Python objects throughout.
py::dict Problems(const bbk_report_t* report) {
  py::list problems;
  for (size_t i = 0; i < bbk_report_count(report); ++i) {
    bbk_problem_t problem;
    bbk_error_t error;
    // Check takes error by reference, so it reads what the call has just filled in.
    Check(bbk_report_problem(report, i, &problem, &error), error);
    py::dict entry;
    entry["area"] = AreaName(problem.area);
    entry["code"] = problem.code;
    entry["stream"] = OrNone(problem.stream_index);
    entry["record"] = OrNone(problem.record_index);
    entry["file_offset"] = OrNone(problem.file_offset);
    entry["decoded_offset"] = OrNone(problem.decoded_offset);
    entry["message"] = problem.message;
    problems.append(entry);
  }
  py::dict out;
  out["problems"] = problems;
  out["truncated"] = bbk_report_truncated(report) != 0;
  return out;
}

py::dict Validate(const py::object& source, size_t max_problems) {
  bbk_validate_options_t options = BBK_VALIDATE_OPTIONS_INIT;
  options.max_problems = max_problems;
  bbk_error_t error;
  bbk_report_t* report = nullptr;
  int code;
  // A str is a path. Anything else must offer the buffer protocol, or py::buffer raises TypeError.
  if (py::isinstance<py::str>(source)) {
    const std::string path = source.cast<std::string>();
    py::gil_scoped_release release;
    code = bbk_validate_file(path.c_str(), &options, &report, &error);
  } else {
    // Declared before the GIL release, so it is destroyed after the GIL is back, which giving up a
    // Python buffer requires.
    const py::buffer_info image = py::buffer(source).request();
    py::gil_scoped_release release;
    // size counts elements, not bytes: 100 elements of 4 bytes make 400.
    code = bbk_validate_image(image.ptr, static_cast<size_t>(image.size * image.itemsize), &options,
                              &report, &error);
  }
  // Owned before the check, so a report that comes with an error code is freed when Check throws.
  const ReportPtr owned(report);
  Check(code, error);
  return Problems(owned.get());
}

}  // namespace

void BindValidate(py::module_& module) {
  module.def("validate", &Validate, py::arg("source"), py::arg("max_problems") = 0);
}

}  // namespace bbkconv_python
