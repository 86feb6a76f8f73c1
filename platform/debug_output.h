// The process-wide sink for diagnostic lines.
#ifndef BBKCONV_PLATFORM_DEBUG_OUTPUT_H_
#define BBKCONV_PLATFORM_DEBUG_OUTPUT_H_

#include <string>

#include "bbkconv/debug_output.h"

namespace bbkconv {

// Hands text, unchanged and whole, to the current debug-output handler.
void EmitDebugOutput(const std::string& text);

// Makes handler the sink; null restores the default (standard error when
// BBKCONV_DEBUG is "1", else nothing). Safe against emitters on other threads.
void SetDebugOutput(DebugOutputHandler handler);

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_DEBUG_OUTPUT_H_
