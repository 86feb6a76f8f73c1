// Conversion of UTF-8 text to the local code set: the character set of the
// locale that the environment names (LANG / LC_ALL / LC_CTYPE), found without
// changing the host's own locale.
#ifndef BBKCONV_PLATFORM_LOCAL_TEXT_H_
#define BBKCONV_PLATFORM_LOCAL_TEXT_H_

#include <cstddef>

namespace bbkconv {

// The conversion passes through UTF-16 and keeps at most this many UTF-16
// units, the terminating NUL included; longer texts are cut at a character.
constexpr size_t kMaxLocalTextUnits = 200;
// At most this many bytes of output, the terminating NUL included.
constexpr size_t kMaxLocalTextBytes = 200;

// Converts the NUL-terminated UTF-8 text utf8 into dest, writing at most
// min(dest_size, kMaxLocalTextBytes) bytes including a terminating NUL and
// never splitting a character. A character the local code set cannot hold
// becomes '?'; an invalid UTF-8 sequence reads as U+FFFD, so it becomes '?'
// too unless the local code set is a Unicode one.
// REQUIRES: utf8 is NUL-terminated; dest holds dest_size bytes.
// Returns the number of bytes written before the NUL; dest_size 0 writes
// nothing and returns 0.
size_t Utf8ToLocalText(const char* utf8, char* dest, size_t dest_size);

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_LOCAL_TEXT_H_
