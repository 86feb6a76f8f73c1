/*
 * Passes the host's debug output handler straight on to the library's internal setter.
 */
#include "bbkconv/debug_output.h"

#include "platform/debug_output.h"

BBKCONV_API void SetDebugOutputHandler(DebugOutputHandler handler) {
  bbkconv::SetDebugOutput(handler);
}
