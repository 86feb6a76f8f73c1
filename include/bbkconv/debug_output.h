// The library's diagnostic lines. Each line is one NUL-terminated string of
// the form "\nbson - <message><values>\n", handed whole to the debug-output
// handler on the thread that made the call. Without a handler the lines go
// nowhere, or to standard error when the environment variable BBKCONV_DEBUG
// is "1" (read when the library loads and whenever the default is restored).
#ifndef BBKCONV_DEBUG_OUTPUT_H_
#define BBKCONV_DEBUG_OUTPUT_H_

#include "bbkconv/export.h"

typedef void (*DebugOutputHandler)(const char* text);

// Replaces the process-wide handler; a null handler restores the default and
// reads BBKCONV_DEBUG again. The text passed to the handler is valid only
// during the call. Safe from any thread: a line emitted meanwhile goes whole
// to the old handler or to the new one, so the old one must stay callable.
BBKCONV_API void SetDebugOutputHandler(DebugOutputHandler handler);

#endif  // BBKCONV_DEBUG_OUTPUT_H_
