/*
 * Sends a finished table to standard output in the one form the flags select: JSON, CSV or, with
 * neither flag, aligned text. The three forms share a single flush at the end, which decides the
 * result.
 */
#include "fleet_output.h"

#include <json/writer.h>
#include <CLI/CLI.hpp>

#include <cstdio>

#include "output_file.h"

namespace bbkconv {
namespace tools {
namespace {

// Enough digits for every figure, and none of a double's binary tail.
constexpr int kJsonSignificantDigits = 15;

}  // namespace

void AddFormatFlags(CLI::App* app, FormatFlags* flags) {
  // Kept so that --csv can name it as excluded; giving both is then a parse error.
  CLI::Option* json = app->add_flag("--json", flags->json, "One JSON document");
  app->add_flag("--csv", flags->csv, "CSV: a header row, then a row per row (RFC 4180)")
      ->excludes(json);
}

bool PrintFleetTable(const FleetTable& table, const FormatFlags& flags, Json::Value document,
                     const std::string& key, std::string* error) {
  if (flags.json) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    builder["precision"] = kJsonSignificantDigits;
    // document is this function's own copy, so adding the rows leaves the caller's object
    // unchanged. A member already stored under key would be replaced.
    document[key] = TableJson(table);
    std::fprintf(stdout, "%s\n", Json::writeString(builder, document).c_str());
  } else if (flags.csv) {
    WriteTableCsv(table, stdout);
  } else {
    WriteTableText(table, stdout);
  }
  return FlushStandardOutput(error);
}

}  // namespace tools
}  // namespace bbkconv
