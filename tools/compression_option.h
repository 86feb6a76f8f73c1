// The --compression option of the commands that write through the library's
// writer: the names of the BBK_COMPRESSOR_* values, fast by default.
#ifndef BBKCONV_TOOLS_COMPRESSION_OPTION_H_
#define BBKCONV_TOOLS_COMPRESSION_OPTION_H_

#include <bbkconv/bbk.h>
#include <CLI/CLI.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace bbkconv {
namespace tools {

// The compressor of a name --compression takes.
inline std::map<std::string, int32_t> CompressorNames() {
  return {
      {"zlib", BBK_COMPRESSOR_ZLIB},
      {"fast", BBK_COMPRESSOR_FAST},
      {"parallel", BBK_COMPRESSOR_PARALLEL},
  };
}

// Adds --compression to app, filling *compressor (left as the caller set it,
// BBK_COMPRESSOR_FAST for new files, when not given).
inline CLI::Option* AddCompressionOption(CLI::App* app, int32_t* compressor) {
  return app
      ->add_option("--compression", *compressor,
                   "Compressor of the streams: zlib (the legacy writer's bytes), fast (the "
                   "default) or parallel (zlib on the machine's cores)")
      ->transform(CLI::CheckedTransformer(CompressorNames(), CLI::ignore_case));
}

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_COMPRESSION_OPTION_H_
