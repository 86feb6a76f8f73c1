// Validating a file or a file image: the layout, then each stream in
// directory order, every problem listed in a report for the host.
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "capi/document_checks.h"
#include "capi/error.h"
#include "capi/file_input.h"
#include "capi/layout_checks.h"
#include "capi/problem_report.h"
#include "capi/stream_checks.h"
#include "capi/validation_context.h"
#include "container/file_format.h"
#include "platform/file.h"

namespace bbkconv {
namespace {

// The container indexes a file with signed 32-bit positions.
constexpr size_t kMaxFileSize = static_cast<size_t>(std::numeric_limits<int32_t>::max());

// The defaults hold when the host passes no options: no stop flag, no progress calls and the
// default problem limit.
struct ValidateSettings {
  size_t max_problems = BBK_VALIDATE_DEFAULT_MAX_PROBLEMS;
  const volatile uint8_t* stop_flag = nullptr;
  bbk_progress_fn progress = nullptr;
  void* progress_user = nullptr;
};

CStatus TakeOptions(const bbk_validate_options_t* options, ValidateSettings* settings) {
  if (options == nullptr) return CStatus::Ok();
  // Checked before any later field is read, because a smaller struct may end before those fields.
  // A larger one passes, and what lies beyond the known fields is ignored.
  if (options->struct_size < sizeof(bbk_validate_options_t)) {
    return CStatus::Error(BBK_EINVAL,
                          "options->struct_size is less than sizeof(bbk_validate_options_t)");
  }
  // Zero keeps the default limit, so a host can clear the struct and set only struct_size.
  if (options->max_problems != 0) settings->max_problems = options->max_problems;
  settings->stop_flag = options->stop_flag;
  settings->progress = options->progress;
  settings->progress_user = options->progress_user;
  return CStatus::Ok();
}

// Reads the file at path whole; a file too large for a black-box file is a
// problem, listed without reading it.
CStatus ReadWhole(const char* path, std::vector<uint8_t>* bytes, ValidationContext* context,
                  bool* too_large) {
  File input;
  int64_t length = 0;
  CStatus status = OpenInput(path, &input, &length);
  if (status.code != BBK_OK) return status;
  *too_large = static_cast<uint64_t>(length) > kMaxFileSize;
  if (*too_large) {
    // Offsets count from 0, so kMaxFileSize is the offset of the first byte beyond the limit.
    // Stream -1 means the file as a whole.
    context->AddAt(
        BBK_PROBLEM_FILE_TOO_LARGE, -1, static_cast<int64_t>(kMaxFileSize),
        "the file holds " + std::to_string(length) + " bytes, more than a black-box file can");
    // Success, although nothing was read: the listed problem is the result. Validate sees
    // *too_large and hands out the report without running the checks on an empty buffer.
    return CStatus::Ok();
  }
  return ReadInput(path, &input, length, bytes);
}

// Runs the checks once over bytes it only borrows. The buffer, the settings and the context all
// belong to the caller and must outlive it.
class Validation {
 public:
  Validation(const uint8_t* bytes, size_t size, const ValidateSettings& settings,
             ValidationContext* context)
      : bytes_(bytes), size_(size), settings_(settings), context_(context) {}

  // BBK_OK, or BBK_STOPPED when the stop flag ended the checks.
  int Run() {
    DeclaredLayout layout;
    // When this is false there is no stream to walk. The function still goes on to its normal end,
    // since problems go into the report and do not change the return code.
    if (CheckLayout(bytes_, size_, context_, &layout)) {
      ReportProgress(layout.streams.empty() ? 0 : layout.streams.front().spos);
      for (const DeclaredStream& stream : layout.streams) {
        if (context_->ShouldEnd()) break;
        // A stream that cannot be read is skipped but still counts towards progress. False from
        // CheckStream ends the walk.
        if (stream.readable && layout.storage_known && !CheckStream(stream, layout.ziptype)) break;
        ReportProgress(stream.spos + stream.reach);
      }
    }
    // The loop can end early for two reasons, so the flag is asked again here: a stop gives
    // BBK_STOPPED, while a reached problem limit still gives BBK_OK.
    if (context_->StopRequested()) return BBK_STOPPED;
    ReportProgress(static_cast<int64_t>(size_));
    return BBK_OK;
  }

 private:
  // Returns whether to go on to the next stream, not whether this one is sound. One that fails to
  // decode does not end the walk unless the limit or a stop does.
  bool CheckStream(const DeclaredStream& stream, int32_t ziptype) {
    DecodedStream decoded;
    if (!DecodeStoredStream(bytes_, stream, ziptype, context_, &decoded)) {
      return !context_->ShouldEnd();
    }
    // Other storage types hold no BSON document, so decoding is the whole check for them.
    if (!IsBsonStorage(ziptype)) return !context_->ShouldEnd();
    return CheckStreamDocument(decoded, stream.index, stream.kind, context_);
  }

  void ReportProgress(int64_t checked) const {
    // An empty image would otherwise divide by zero.
    if (settings_.progress == nullptr || size_ == 0) return;
    const double fraction = static_cast<double>(checked) / static_cast<double>(size_);
    // With 1000 bytes, 250 checked reports 0.25. A stream declared to reach 1200 gives 1.2 and is
    // reported as 1.0, and a fraction of 0 is not reported.
    if (fraction > 0) settings_.progress(fraction < 1.0 ? fraction : 1.0, settings_.progress_user);
  }

  const uint8_t* bytes_;
  size_t size_;
  const ValidateSettings& settings_;
  ValidationContext* context_;
};

// Validates size bytes into a new report, handed out on BBK_OK and
// BBK_STOPPED. read, when given, supplies the bytes first.
template <typename Read>
CStatus Validate(const bbk_validate_options_t* options, Read&& read, bbk_report_t** out) {
  ValidateSettings settings;
  CStatus status = TakeOptions(options, &settings);
  if (status.code != BBK_OK) return status;
  // The unique_ptr owns the report until the release below, so a failed read or an exception frees
  // it and leaves *out untouched.
  auto report = std::make_unique<bbk_report_t>(settings.max_problems);
  ValidationContext context(&report->list, settings.stop_flag);
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  bool listed_already = false;
  // Runs after the context exists because read may list a problem itself; it then sets
  // listed_already and the checks are skipped.
  status = read(&context, &bytes, &size, &listed_already);
  if (status.code != BBK_OK) return status;
  const int code = listed_already ? BBK_OK : Validation(bytes, size, settings, &context).Run();
  *out = report.release();
  return CStatus::Code(code);
}

}  // namespace
}  // namespace bbkconv

using bbkconv::CStatus;
using bbkconv::ValidationContext;

extern "C" BBK_API int bbk_validate_file(const char* path, const bbk_validate_options_t* options,
                                         bbk_report_t** out, bbk_error_t* error) {
  if (path == nullptr) return bbkconv::ReportNull("path", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    // Declared outside Validate because the pointer that read hands back goes into this vector,
    // which must live until the checks end.
    std::vector<uint8_t> file;
    return bbkconv::Validate(
        options,
        [&](ValidationContext* context, const uint8_t** bytes, size_t* size, bool* listed) {
          const CStatus status = bbkconv::ReadWhole(path, &file, context, listed);
          *bytes = file.data();
          *size = file.size();
          return status;
        },
        out);
  });
}

extern "C" BBK_API int bbk_validate_image(const void* bytes, size_t size,
                                          const bbk_validate_options_t* options, bbk_report_t** out,
                                          bbk_error_t* error) {
  if (bytes == nullptr) return bbkconv::ReportNull("bytes", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    // An oversized image is an argument error here, whereas bbk_validate_file lists an oversized
    // file as a problem in its report.
    if (size > bbkconv::kMaxFileSize) {
      return CStatus::Error(BBK_EINVAL, "size " + std::to_string(size) + " is above 2^31 - 1");
    }
    return bbkconv::Validate(
        options,
        [&](ValidationContext*, const uint8_t** image, size_t* image_size, bool*) {
          *image = static_cast<const uint8_t*>(bytes);
          *image_size = size;
          return CStatus::Ok();
        },
        out);
  });
}
