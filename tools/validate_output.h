// How validate shows what it found in one file: text lines for people, one
// JSON document on one line for programs.
//
// text := line+
//   line: "FILE: " [ "offset N: " ] [ "stream K: " ] [ "decoded offset D: " ]
//         [ "record R: " ] ( "error" | "warning" ) ": " message
//         | "FILE: valid" (no problem) | "FILE: more problems may follow" (truncated)
//   N is the offset in the file; D, in the stream's decoded bytes, is shown
//   only where the problem has no place in the file (inside a compressed
//   stream).
// json := {"file", "valid", "errors", "warnings", "truncated", "problems": [
//   {"severity", "area", "code", "stream", "record", "offset",
//    "decoded_offset", "message"}]}, absent values null.
#ifndef BBKCONV_TOOLS_VALIDATE_OUTPUT_H_
#define BBKCONV_TOOLS_VALIDATE_OUTPUT_H_

#include <string>

#include "validate_findings.h"

namespace bbkconv {
namespace tools {

// The text lines for the file shown as name, each ending in "\n".
std::string FindingsText(const std::string& name, const FileFindings& found);

// The JSON document for the file shown as name, on one line ending in "\n".
std::string FindingsJson(const std::string& name, const FileFindings& found);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_VALIDATE_OUTPUT_H_
