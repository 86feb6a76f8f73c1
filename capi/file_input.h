// Reading a whole file for the C interface, with its error texts:
// "cannot open PATH: REASON" and "cannot read PATH: REASON".
#ifndef BBKCONV_CAPI_FILE_INPUT_H_
#define BBKCONV_CAPI_FILE_INPUT_H_

#include <cstdint>
#include <vector>

#include "capi/error.h"
#include "platform/file.h"

namespace bbkconv {

// Opens path for reading into *input and measures it into *length. BBK_EIO
// when it is a directory or cannot be opened or measured.
CStatus OpenInput(const char* path, File* input, int64_t* length);

// Reads the length bytes of input, opened by OpenInput, into *bytes.
// BBK_EIO when they cannot all be read. REQUIRES: 0 <= length.
CStatus ReadInput(const char* path, File* input, int64_t length, std::vector<uint8_t>* bytes);

// Reads the file at path whole into *bytes: BBK_EIO as above, BBK_EFORMAT
// when it is empty or larger than the container's signed 32-bit positions
// reach.
CStatus ReadFileImage(const char* path, std::vector<uint8_t>* bytes);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_FILE_INPUT_H_
