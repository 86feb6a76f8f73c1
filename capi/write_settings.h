// What the C interface's writing functions share: checking a
// bbk_write_options_t, and turning a writer's failure into a CStatus.
#ifndef BBKCONV_CAPI_WRITE_SETTINGS_H_
#define BBKCONV_CAPI_WRITE_SETTINGS_H_

#include <string>

#include "bbkconv/bbk.h"
#include "capi/error.h"
#include "container/compression.h"
#include "writing/write_road.h"

namespace bbkconv {

// Checks options (null: BBK_WRITE_OPTIONS_INIT) and gives its encoder and
// level; the thread count stays the default. BBK_EINVAL for a struct_size
// below sizeof(bbk_write_options_t), a level outside -1 to 9 or a compressor
// other than the BBK_COMPRESSOR_* values.
CStatus TakeWriteOptions(const bbk_write_options_t* options, Compression* choice);

// The error of a failed write of the file at path: BBK_EIO naming the path
// and the system's reason for an open or store, BBK_ENOMEM, BBK_EINVAL for a
// stream too large, BBK_EINTERNAL for the compressor.
CStatus WriteError(const WriteOutcome& outcome, const std::string& path);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_WRITE_SETTINGS_H_
