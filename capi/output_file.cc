// Output files of the C interface: a host's new version of a file, stored
// as the library stores its own files.
#include <cerrno>
#include <memory>
#include <string>

#include "bbkconv/bbk.h"
#include "capi/error.h"
#include "platform/file_replacement.h"

struct bbk_output_t {
  std::string path;
  bbkconv::FileReplacement replacement;
  // Set once a write or the commit failed, or the commit succeeded: the
  // handle then takes no more bytes.
  bool ended = false;
};

namespace bbkconv {
namespace {

CStatus Ended() { return CStatus::Error(BBK_EINVAL, "the output was committed or has failed"); }

}  // namespace
}  // namespace bbkconv

using bbkconv::CStatus;

extern "C" BBK_API int bbk_output_open(const char* path, bbk_output_t** out, bbk_error_t* error) {
  if (path == nullptr) return bbkconv::ReportNull("path", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    auto output = std::make_unique<bbk_output_t>();
    output->path = path;
    if (!output->replacement.Create(path)) {
      return bbkconv::SystemError("cannot open", output->path, errno);
    }
    *out = output.release();
    return CStatus::Ok();
  });
}

extern "C" BBK_API int bbk_output_write(bbk_output_t* output, const void* bytes, size_t size,
                                        bbk_error_t* error) {
  if (output == nullptr) return bbkconv::ReportNull("output", error);
  if (bytes == nullptr && size != 0) return bbkconv::ReportNull("bytes", error);
  return bbkconv::RunAtBoundary(error, [&] {
    if (output->ended) return bbkconv::Ended();
    if (size != 0 && output->replacement.file()->WriteAll(bytes, size) != size) {
      const int code = errno;
      output->ended = true;
      output->replacement.Discard();
      return bbkconv::SystemError("cannot write", output->path, code);
    }
    return CStatus::Ok();
  });
}

extern "C" BBK_API int bbk_output_commit(bbk_output_t* output, bbk_error_t* error) {
  if (output == nullptr) return bbkconv::ReportNull("output", error);
  return bbkconv::RunAtBoundary(error, [&] {
    if (output->ended) return bbkconv::Ended();
    output->ended = true;
    if (!output->replacement.Commit()) {
      return bbkconv::SystemError("cannot write", output->path, errno);
    }
    return CStatus::Ok();
  });
}

extern "C" BBK_API void bbk_output_close(bbk_output_t* output) { delete output; }
