// The library's diagnostic lines. Each line is one NUL-terminated string of
// the form "\nbson - <message><values>\n", handed whole to the debug-output
// handler on the thread that made the call. Without a handler the lines go to
// standard error.
#ifndef BBKCONV_DEBUG_OUTPUT_H_
#define BBKCONV_DEBUG_OUTPUT_H_

#include "bbkconv/export.h"

typedef void (*DebugOutputHandler)(const char* text);

// Replaces the process-wide handler; a null handler restores the default
// (standard error). The text passed to the handler is valid only during the
// call. Not synchronised: set it before calling other exports.
BBKCONV_API void SetDebugOutputHandler(DebugOutputHandler handler);

#endif  // BBKCONV_DEBUG_OUTPUT_H_
