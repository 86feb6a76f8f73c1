// The process-wide sink for diagnostic lines.
#ifndef BBKCONV_PLATFORM_DEBUG_OUTPUT_H_
#define BBKCONV_PLATFORM_DEBUG_OUTPUT_H_

#include <string>

namespace bbkconv {

// Hands text, unchanged and whole, to the current debug-output handler.
void EmitDebugOutput(const std::string& text);

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_DEBUG_OUTPUT_H_
