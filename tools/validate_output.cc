/*
 * Renders one file's findings as a string and leaves the printing to the caller. Both forms keep
 * the stored order of the findings; the text form leaves out fields that do not apply, while the
 * JSON form keeps every key.
 */
#include "validate_output.h"

#include <json/value.h>
#include <json/writer.h>

#include "bbkconv/bbk.h"
#include "text_escape.h"

namespace bbkconv {
namespace tools {
namespace {

const char* SeverityName(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

const char* AreaName(int32_t area) {
  switch (area) {
    case BBK_AREA_CONTAINER: return "container";
    case BBK_AREA_DIRECTORY: return "directory";
    case BBK_AREA_GZIP: return "gzip";
    case BBK_AREA_DOCUMENT: return "document";
    case BBK_AREA_RECORD: return "record";
  }
  return "unknown";
}

// Zero is a real index or offset, so only negative values become null.
Json::Value IntOrNull(int64_t value) {
  return value < 0 ? Json::Value() : Json::Value(static_cast<Json::Int64>(value));
}

std::string Location(const Finding& f) {
  std::string where;
  if (f.file_offset >= 0) where += "offset " + std::to_string(f.file_offset) + ": ";
  if (f.stream >= 0) where += "stream " + std::to_string(f.stream) + ": ";
  // A problem in stream 2 at decoded byte 57, record 4, without a file offset, gives "stream 2:
  // decoded offset 57: record 4: ".
  if (f.file_offset < 0 && f.decoded_offset >= 0) {
    where += "decoded offset " + std::to_string(f.decoded_offset) + ": ";
  }
  if (f.record >= 0) where += "record " + std::to_string(f.record) + ": ";
  return where;
}

}  // namespace

std::string FindingsText(const std::string& name, const FileFindings& found) {
  std::string text;
  for (const Finding& f : found.findings) {
    text += name + ": " + Location(f) + SeverityName(f.severity) + ": " + f.message + "\n";
  }
  if (found.truncated) text += name + ": more problems may follow\n";
  // An empty list from a check that was cut short does not prove the file valid, so it gets only
  // the line above.
  if (found.findings.empty() && !found.truncated) text += name + ": valid\n";
  return text;
}

std::string FindingsJson(const std::string& name, const FileFindings& found) {
  Json::Value problems(Json::arrayValue);
  for (const Finding& f : found.findings) {
    Json::Value p(Json::objectValue);
    p["severity"] = SeverityName(f.severity);
    p["area"] = AreaName(f.area);
    p["code"] = f.code;
    p["stream"] = IntOrNull(f.stream);
    p["record"] = IntOrNull(f.record);
    p["offset"] = IntOrNull(f.file_offset);
    p["decoded_offset"] = IntOrNull(f.decoded_offset);
    p["message"] = ValidUtf8(f.message);
    problems.append(p);
  }
  const size_t errors = found.Count(Severity::kError);
  Json::Value doc(Json::objectValue);
  doc["file"] = ValidUtf8(name);
  // Warnings do not count here: a file with three warnings and no errors is valid in the JSON,
  // though its exit code is kExitWarningsOnly.
  doc["valid"] = errors == 0;
  doc["errors"] = static_cast<Json::UInt64>(errors);
  doc["warnings"] = static_cast<Json::UInt64>(found.Count(Severity::kWarning));
  doc["truncated"] = found.truncated;
  doc["problems"] = problems;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, doc) + "\n";
}

}  // namespace tools
}  // namespace bbkconv
