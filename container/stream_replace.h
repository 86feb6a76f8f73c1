// File tests used by the writers that merge a stream into an existing file
// (BlackBoxFile::MergeStreamIntoFile) instead of writing a new one.
#ifndef BBKCONV_CONTAINER_STREAM_REPLACE_H_
#define BBKCONV_CONTAINER_STREAM_REPLACE_H_

#include <cstdint>

namespace bbkconv {

// The length of the file at path, found by seeking to its end; 0 when it
// cannot be opened.
int64_t FileSize(const char* path);

// True when path exists and is not known to be empty: a file that exists
// but cannot be opened or measured counts as one with content, so that no
// writer truncates it.
bool FileExistsNonEmpty(const char* path);

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_STREAM_REPLACE_H_
