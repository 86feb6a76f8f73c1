// Builds and emits the library's diagnostic lines. Every line has the form
//   "\nbson - " message value... "\n"
// with each value in the stream's default decimal form and no separator of
// its own (a message that needs a blank before its value ends in one).
#ifndef BBKCONV_PLATFORM_LOG_LINE_H_
#define BBKCONV_PLATFORM_LOG_LINE_H_

#include <locale>
#include <sstream>
#include <string>

#include "platform/debug_output.h"

namespace bbkconv {

// Returns the full text of one line; values are streamed with operator<< in
// the classic locale, so no host locale adds digit grouping.
template <typename... Values>
std::string FormatLogLine(const char* message, const Values&... values) {
  std::ostringstream line;
  line.imbue(std::locale::classic());
  line << "\nbson - " << message;
  ((line << values), ...);
  line << '\n';
  return line.str();
}

template <typename... Values>
void LogLine(const char* message, const Values&... values) {
  EmitDebugOutput(FormatLogLine(message, values...));
}

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_LOG_LINE_H_
