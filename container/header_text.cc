#include "container/header_text.h"

#include <json/writer.h>

#include <memory>
#include <sstream>

namespace bbkconv {
namespace {

// jsoncpp's compact writer would turn every non-ASCII byte into a \u escape
// and bytes that are not UTF-8 into \ufffd; the stream writer with emitUTF8
// and no indentation lays out the same text but keeps those bytes.
std::unique_ptr<Json::StreamWriter> MakeCompactWriter() {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["commentStyle"] = "None";
  builder["emitUTF8"] = true;
  builder["enableYAMLCompatibility"] = false;
  builder["dropNullPlaceholders"] = false;
  return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
}

}  // namespace

std::string SerializeHeader(const Json::Value& header) {
  // A writer keeps state while writing, so each call has its own.
  const std::unique_ptr<Json::StreamWriter> writer = MakeCompactWriter();
  std::ostringstream text;
  writer->write(header, &text);
  text << '\n';
  return text.str();
}

}  // namespace bbkconv
