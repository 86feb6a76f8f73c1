#include "capi/write_settings.h"

#include <system_error>

#include "container/gzip_codec.h"

namespace bbkconv {
namespace {

constexpr int32_t kZlibCompressor = 0;
static_assert(BBK_COMPRESSION_DEFAULT == kDefaultCompressionLevel, "one default level");

}  // namespace

CStatus TakeWriteOptions(const bbk_write_options_t* options, int* compression_level) {
  *compression_level = kDefaultCompressionLevel;
  if (options == nullptr) return CStatus::Ok();
  if (options->struct_size < sizeof(bbk_write_options_t)) {
    return CStatus::Error(BBK_EINVAL,
                          "options->struct_size is less than sizeof(bbk_write_options_t)");
  }
  if (!IsCompressionLevel(options->compression_level)) {
    return CStatus::Error(BBK_EINVAL, "options->compression_level " +
                                          std::to_string(options->compression_level) +
                                          " is not -1 to 9");
  }
  if (options->compressor != kZlibCompressor) {
    return CStatus::Error(BBK_EINVAL, "options->compressor " + std::to_string(options->compressor) +
                                          " is reserved; only 0 (zlib) is known");
  }
  *compression_level = options->compression_level;
  return CStatus::Ok();
}

CStatus WriteError(const WriteOutcome& outcome, const std::string& path) {
  switch (outcome.failure) {
    case WriteFailure::kOpenOutput: return SystemError("cannot create", path, outcome.system_error);
    case WriteFailure::kStore: return SystemError("cannot store", path, outcome.system_error);
    case WriteFailure::kOutOfMemory: return CStatus::Error(BBK_ENOMEM, "out of memory");
    case WriteFailure::kDocumentTooLarge:
      return CStatus::Error(BBK_EINVAL,
                            "a stream of " + path + " exceeds the largest document readers accept");
    default: return CStatus::Error(BBK_EINTERNAL, "the compressor failed on a stream of " + path);
  }
}

}  // namespace bbkconv
