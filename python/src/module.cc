// The extension module bbkconv._bbkconv: the C API (include/bbkconv/) as
// numpy columns and dicts, which the package's Python files make into
// DataFrames.
#include <pybind11/pybind11.h>

#include <bbkconv/bbk.h>

#include "bindings.h"
#include "native_error.h"

PYBIND11_MODULE(_bbkconv, module) {
  module.doc() = "bbkconv's C API for the bbkconv package";
  module.attr("version") = bbk_version_string();
  bbkconv_python::RegisterErrorTranslator();
  bbkconv_python::BindFile(module);
  bbkconv_python::BindAnalysis(module);
  bbkconv_python::BindValidate(module);
  bbkconv_python::BindWrite(module);
}
