// The save exports: data the host received ready-made (a whole file image,
// one stream, or personnel data as JSON text) stored as black-box files.
// Each returns true when the file was written completely, false otherwise.
#ifndef BBKCONV_SAVE_EXPORTS_H_
#define BBKCONV_SAVE_EXPORTS_H_

#include <cstdint>

#include "bbkconv/export.h"

// Writes the length bytes of data, unexamined, to path (created or
// truncated); length 0 makes an empty file. Logs "Open save file failed,
// err = " + errno when path cannot be opened. False also when a byte could
// not be written. Null data or path, or a negative length: false, nothing
// touched.
BBKCONV_API bool SaveJsonFileBuffToBsonFile(const uint8_t* data, int32_t length, const char* path);

// Wraps one stream of length stored bytes (a BSON document of decodedSize
// bytes, stored as a gzip member when compressed is non-zero, "ziptype" 5,
// else as it is, "ziptype" 4) into a new file at path, the stream stored byte
// for byte. When the document can be read, the file is version 1.0.2 with the
// document's own "terid", "cmp", "lce", "dbv", "dmcu" and "io" texts, and a
// path ending in a 47-character name that starts with "blackbox" after the
// path's first character also gets "st" and "et" from the six digits at
// offsets 29 and 36 of that name. Otherwise it is version 1.0.1 with terid
// (null: empty), after "Read bson buffer failed!" when the document's size is
// refused. A null date writes "2014-14-04 07:07:07". A null or empty path,
// null stream or length of 0 or less: false, nothing touched. When path
// cannot be opened, logs "Open file failed " + path and "SaveBsonFile open
// file failed! err = " + errno.
BBKCONV_API bool SaveJsonBuffToBsonFile(const uint8_t* stream, int32_t length, const char* terid,
                                        const char* date, uint32_t decodedSize, uint8_t compressed,
                                        const char* path);

// Adds an SV stream (kind 2) to the version 1.0.1 or 1.0.2 file at path,
// which keeps its header texts. With isStream non-zero, data is the ready
// stream of length stored bytes and decodedSize decoded ones, recorded with
// the file's storage type. With isStream 0, data is NUL-terminated pinfo JSON,
// made into a pinfo document and stored as the file's storage type states (a
// gzip member for "ziptype" 5, the document itself for 4; other storage types
// are refused). The two unnamed arguments are not read. Returns true exactly
// when the stream was added; on every failure (mode other than 1, null data,
// null or empty path, negative stream length, JSON that is not parseable or
// holds an integer member that cannot be converted, a document that cannot
// be compressed, a file that cannot be loaded for appending, a failed
// rewrite) the file at path keeps its bytes and no other file is left. The
// new content is written beside the file and renamed over it when complete.
BBKCONV_API bool SaveJsonBuffToBsonFileEx(const uint8_t* data, int32_t length, int32_t unused1,
                                          int32_t unused2, uint32_t decodedSize, uint8_t isStream,
                                          const char* path, int32_t mode);

#endif  // BBKCONV_SAVE_EXPORTS_H_
