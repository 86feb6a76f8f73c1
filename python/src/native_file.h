// An open black-box file as the module hands it to Python.
#ifndef BBKCONV_PYTHON_SRC_NATIVE_FILE_H_
#define BBKCONV_PYTHON_SRC_NATIVE_FILE_H_

#include <memory>

#include <bbkconv/bbk.h>

namespace bbkconv_python {

// Shares the handle with every call running on it, so that close() while
// another thread reads leaves that read its handle until it returns.
class NativeFile {
 public:
  explicit NativeFile(std::shared_ptr<const bbk_file_t> file) : file_(std::move(file)) {}

  // The handle; throws ValueError once closed. REQUIRES: the GIL is held.
  std::shared_ptr<const bbk_file_t> Handle() const;
  // Drops this object's share of the handle. REQUIRES: the GIL is held.
  void Close() { file_.reset(); }
  bool closed() const { return file_ == nullptr; }

 private:
  std::shared_ptr<const bbk_file_t> file_;
};

}  // namespace bbkconv_python

#endif  // BBKCONV_PYTHON_SRC_NATIVE_FILE_H_
