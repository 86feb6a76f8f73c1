// The exception classes live in Python, so that they can derive from
// OSError, ValueError and MemoryError as well as from bbkconv.Error.
#include "native_error.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace bbkconv_python {

void Check(int code, const bbk_error_t& error) {
  if (code >= 0) return;
  bbk_error_t copy = error;
  // A call that failed before it filled the error still names its code.
  if (copy.code == BBK_OK) copy.code = code;
  throw NativeError(copy);
}

void RegisterErrorTranslator() {
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const NativeError& e) {
      const bbk_error_t& error = e.error();
      try {
        const py::object exception = py::module_::import("bbkconv._errors")
                                         .attr("from_native")(error.code, error.stream_index,
                                                              error.file_offset, error.message);
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
      } catch (py::error_already_set& failed) {
        failed.restore();
      }
    }
  });
}

}  // namespace bbkconv_python
