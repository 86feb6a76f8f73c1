// Owning pointers of the C API's handles.
#ifndef BBKCONV_PYTHON_SRC_HANDLES_H_
#define BBKCONV_PYTHON_SRC_HANDLES_H_

#include <memory>

#include <bbkconv/bbk.h>
#include <bbkconv/bbk_analytics.h>

namespace bbkconv_python {

// Each deleter hands its handle to the C API function that ends it. The unique_ptr aliases below
// carry a deleter in their type, so a handle held by one is released on every way out of a scope,
// a thrown exception included. unique_ptr never calls its deleter on a null pointer.
struct FileCloser {
  void operator()(bbk_file_t* file) const { bbk_file_close(file); }
};
struct CursorCloser {
  void operator()(bbk_cursor_t* cursor) const { bbk_cursor_close(cursor); }
};
struct AnalysisFreer {
  void operator()(bbk_analysis_t* analysis) const { bbk_analysis_free(analysis); }
};
struct ReportFreer {
  void operator()(bbk_report_t* report) const { bbk_report_free(report); }
};
struct WriterCloser {
  void operator()(bbk_writer_t* writer) const { bbk_writer_close(writer); }
};

using CursorPtr = std::unique_ptr<bbk_cursor_t, CursorCloser>;
using AnalysisPtr = std::unique_ptr<bbk_analysis_t, AnalysisFreer>;
using ReportPtr = std::unique_ptr<bbk_report_t, ReportFreer>;
using WriterPtr = std::unique_ptr<bbk_writer_t, WriterCloser>;

}  // namespace bbkconv_python

#endif  // BBKCONV_PYTHON_SRC_HANDLES_H_
