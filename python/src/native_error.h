// A failed C API call as a C++ exception, which the module turns into the
// package's Python exceptions (bbkconv._errors).
#ifndef BBKCONV_PYTHON_SRC_NATIVE_ERROR_H_
#define BBKCONV_PYTHON_SRC_NATIVE_ERROR_H_

#include <exception>

#include <bbkconv/bbk.h>

namespace bbkconv_python {

class NativeError : public std::exception {
 public:
  explicit NativeError(const bbk_error_t& error) : error_(error) {}
  const char* what() const noexcept override { return error_.message; }
  const bbk_error_t& error() const { return error_; }

 private:
  bbk_error_t error_;
};

// Throws NativeError when code is an error (below 0); error is the call's.
// May run without the GIL.
void Check(int code, const bbk_error_t& error);

// Makes the module turn a NativeError into the exception that
// bbkconv._errors.from_native gives for it. REQUIRES: the GIL is held.
void RegisterErrorTranslator();

}  // namespace bbkconv_python

#endif  // BBKCONV_PYTHON_SRC_NATIVE_ERROR_H_
