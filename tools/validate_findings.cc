/*
 * Runs the library's validator over one file and turns its report into the tool's findings.
 * AddLibraryProblems copies the problems in report order and appends them, so entries added before
 * a failure stay in *out. Count then tallies them by severity, for the exit code as well as the
 * JSON totals.
 */
#include "validate_findings.h"

#include <algorithm>
#include <memory>

#include "bbkconv/bbk.h"

namespace bbkconv {
namespace tools {
namespace {

using ReportPtr = std::unique_ptr<bbk_report_t, decltype(&bbk_report_free)>;

// The library's document and record messages start with "stream K: ",
// which the tool shows as a field of its own.
std::string WithoutStreamPrefix(const std::string& message, int32_t stream) {
  // With stream 3, "stream 3: bad length" becomes "bad length", while a text starting "stream 30:
  // " stays whole because the colon is part of the prefix.
  if (stream < 0) return message;
  const std::string prefix = "stream " + std::to_string(stream) + ": ";
  return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

}  // namespace

size_t FileFindings::Count(Severity severity) const {
  return static_cast<size_t>(std::count_if(
      findings.begin(), findings.end(), [&](const Finding& f) { return f.severity == severity; }));
}

bool AddLibraryProblems(const std::string& path, FileFindings* out, std::string* error) {
  bbk_report_t* raw = nullptr;
  bbk_error_t failure;
  const int code = bbk_validate_file(path.c_str(), nullptr, &raw, &failure);
  // Owned before the code is checked, so every return path frees the report.
  ReportPtr report(raw, &bbk_report_free);
  if (code != BBK_OK) {
    *error = failure.message;
    return false;
  }
  const size_t count = bbk_report_count(report.get());
  for (size_t i = 0; i < count; ++i) {
    bbk_problem_t p;
    if (bbk_report_problem(report.get(), i, &p, &failure) != BBK_OK) {
      *error = failure.message;
      return false;
    }
    out->findings.push_back({Severity::kError, p.area, p.code, p.stream_index, p.record_index,
                             p.file_offset, p.decoded_offset,
                             WithoutStreamPrefix(p.message, p.stream_index)});
  }
  // Only ever raised, so a flag set by another check survives.
  if (bbk_report_truncated(report.get()) != 0) out->truncated = true;
  return true;
}

}  // namespace tools
}  // namespace bbkconv
