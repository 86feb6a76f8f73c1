// Loading a black-box file from a path into a BlackBoxFile with the C
// interface's errors, for the functions that rewrite or copy from a file.
#ifndef BBKCONV_CAPI_FILE_LOAD_H_
#define BBKCONV_CAPI_FILE_LOAD_H_

#include "capi/error.h"
#include "container/black_box_file.h"

namespace bbkconv {

// Reads path whole and parses its header into *file. BBK_EIO (cannot be
// opened or read; the message names the path and the system's reason) or
// BBK_EFORMAT (not a black-box file, or truncated).
CStatus LoadBlackBoxFile(const char* path, BlackBoxFile* file);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_FILE_LOAD_H_
