/*
 * Translates between the C interface and the writers: host options become a Compression, and a
 * writer's failure becomes a CStatus. TakeWriteOptions first resets the caller's choice to the
 * defaults and changes it only after every field has passed, so a refused call leaves plain
 * defaults behind. The error texts carry the refused value or the path.
 */
#include "capi/write_settings.h"

#include <system_error>

#include "container/gzip_codec.h"

namespace bbkconv {
namespace {

// Ties the public constant to the container's, so changing only one of them fails the build.
static_assert(BBK_COMPRESSION_DEFAULT == kDefaultCompressionLevel, "one default level");

// An explicit mapping keeps the public numbers independent of the enum's own values. An unknown
// number leaves *compressor unchanged.
bool TakeCompressor(int32_t value, Compressor* compressor) {
  switch (value) {
    case BBK_COMPRESSOR_ZLIB: *compressor = Compressor::kZlib; return true;
    case BBK_COMPRESSOR_FAST: *compressor = Compressor::kLibdeflate; return true;
    case BBK_COMPRESSOR_PARALLEL: *compressor = Compressor::kParallel; return true;
    default: return false;
  }
}

}  // namespace

CStatus TakeWriteOptions(const bbk_write_options_t* options, Compression* choice) {
  *choice = Compression();
  if (options == nullptr) return CStatus::Ok();
  // Comes before the other fields are read, since a smaller struct may not contain them.
  if (options->struct_size < sizeof(bbk_write_options_t)) {
    return CStatus::Error(BBK_EINVAL,
                          "options->struct_size is less than sizeof(bbk_write_options_t)");
  }
  if (!IsCompressionLevel(options->compression_level)) {
    return CStatus::Error(BBK_EINVAL, "options->compression_level " +
                                          std::to_string(options->compression_level) +
                                          " is not -1 to 9");
  }
  Compressor compressor = Compressor::kZlib;
  if (!TakeCompressor(options->compressor, &compressor)) {
    return CStatus::Error(BBK_EINVAL, "options->compressor " + std::to_string(options->compressor) +
                                          " is not 0 (zlib), 1 (fast) or 2 (parallel)");
  }
  choice->compressor = compressor;
  choice->level = options->compression_level;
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
    // Any failure not named above is reported as the compressor's.
    default: return CStatus::Error(BBK_EINTERNAL, "the compressor failed on a stream of " + path);
  }
}

}  // namespace bbkconv
