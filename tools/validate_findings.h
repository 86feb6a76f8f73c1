// What validate finds in one file: the library's problems (errors) and the
// tool's record checks (warnings), each with where it lies.
#ifndef BBKCONV_TOOLS_VALIDATE_FINDINGS_H_
#define BBKCONV_TOOLS_VALIDATE_FINDINGS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bbkconv {
namespace tools {

enum class Severity { kError, kWarning };

struct Finding {
  Severity severity = Severity::kError;
  int32_t area = 0;             // a bbk_area_t
  int32_t code = 0;             // a bbk_problem_code_t, or a RecordWarning
  int32_t stream = -1;          // the directory entry, or -1
  int32_t record = -1;          // the record's index, or -1
  int64_t file_offset = -1;     // byte offset in the file, or -1
  int64_t decoded_offset = -1;  // byte offset in the decoded stream, or -1
  std::string message;
};

struct FileFindings {
  std::vector<Finding> findings;  // errors in the library's order, then warnings
  // The problem or warning limit ended a check, so more may be left.
  bool truncated = false;

  size_t Count(Severity severity) const;
};

// Appends the library's validation of the file at path (bbk_validate_file)
// to *out as errors. False, with *error set, when the file cannot be
// checked at all (it cannot be read, or memory runs out).
bool AddLibraryProblems(const std::string& path, FileFindings* out, std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_VALIDATE_FINDINGS_H_
