// How the fleet commands print their tables: aligned text by default,
// --json (one JSON document) or --csv.
#ifndef BBKCONV_TOOLS_FLEET_OUTPUT_H_
#define BBKCONV_TOOLS_FLEET_OUTPUT_H_

#include <json/value.h>

#include <string>

#include "fleet_table.h"

namespace CLI {
class App;
}  // namespace CLI

namespace bbkconv {
namespace tools {

struct FormatFlags {
  bool json = false;
  bool csv = false;
};

// Adds --json and --csv (either, not both) to app, bound to *flags.
void AddFormatFlags(CLI::App* app, FormatFlags* flags);

// Prints table on standard output as the flags ask: for --json the
// document with the rows under key, else the table alone. False, with
// *error set, when standard output cannot be written.
bool PrintFleetTable(const FleetTable& table, const FormatFlags& flags, Json::Value document,
                     const std::string& key, std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_FLEET_OUTPUT_H_
