// The system calls behind each file operation of File and FileReplacement,
// one function per operation. They have C linkage so that a test program
// can put its own version in front of each at link time (ld --wrap) and make
// the operation fail as a failing or full disk would; the library itself
// calls the system directly.
#ifndef BBKCONV_PLATFORM_FILE_CALLS_H_
#define BBKCONV_PLATFORM_FILE_CALLS_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace bbkconv {

// Gives the unnamed file behind fd the name; false (errno set) when the
// name exists or cannot be made.
bool LinkUnnamedFile(int fd, const std::string& name);

}  // namespace bbkconv

// Each reports failure as the call it makes does, with errno set.
// REQUIRES: every stream argument is open.
extern "C" {

// fopen.
std::FILE* bbkconv_io_open_stream(const char* path, const char* mode);
// fseeko.
int bbkconv_io_seek(std::FILE* stream, off_t offset, int whence);
// Reads until size bytes are read or a read gives none; the bytes read.
size_t bbkconv_io_read_all(std::FILE* stream, void* data, size_t size);
// Writes until size bytes are written or a write takes none; the bytes
// written.
size_t bbkconv_io_write_all(std::FILE* stream, const void* data, size_t size);
// Length 0 and the position at the start; 0 on success.
int bbkconv_io_truncate(std::FILE* stream);
// Flushes, then cuts the file at the position; 0 on success.
int bbkconv_io_cut_at_position(std::FILE* stream);
// fflush.
int bbkconv_io_flush(std::FILE* stream);
// fsync of the stream's descriptor.
int bbkconv_io_sync(std::FILE* stream);
// fclose: the stream is released whatever the result.
int bbkconv_io_close(std::FILE* stream);

// Opens an existing file for writing, and for reading too when read_too and
// the file allows it; the descriptor, or -1.
int bbkconv_io_open_existing(const char* path, bool read_too);
// An unnamed file in directory (O_TMPFILE) with the mode; the descriptor,
// or -1.
int bbkconv_io_open_unnamed(const char* directory, mode_t mode);
// A new file beside target under the first free temporary name, whose name
// is put in *name; the descriptor, or -1.
int bbkconv_io_open_named_temporary(const std::string& target, mode_t mode, std::string* name);
// fchmod.
int bbkconv_io_set_mode(int fd, mode_t mode);
// LinkUnnamedFile, for a target that does not exist yet; 0 on success.
int bbkconv_io_link_new_target(int fd, const std::string& name);
// rename.
int bbkconv_io_rename(const char* from, const char* to);

}  // extern "C"

#endif  // BBKCONV_PLATFORM_FILE_CALLS_H_
