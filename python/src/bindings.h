// The parts of the extension module bbkconv._bbkconv, each bound by one file.
#ifndef BBKCONV_PYTHON_SRC_BINDINGS_H_
#define BBKCONV_PYTHON_SRC_BINDINGS_H_

#include <pybind11/pybind11.h>

namespace bbkconv_python {

// File: open, header, streams, the records of each family (file_binding.cc).
void BindFile(pybind11::module_& module);
// Analysis: trips, stops, days, alarms, points (analysis_binding.cc).
void BindAnalysis(pybind11::module_& module);
// validate(): the problems of a file (validate_binding.cc).
void BindValidate(pybind11::module_& module);
// write(): a file through the C writer (write_binding.cc).
void BindWrite(pybind11::module_& module);

}  // namespace bbkconv_python

#endif  // BBKCONV_PYTHON_SRC_BINDINGS_H_
