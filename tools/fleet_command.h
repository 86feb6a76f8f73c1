// The shape the commands trips and stops share: one file, analysed with
// the fleet options, shown as one table.
#ifndef BBKCONV_TOOLS_FLEET_COMMAND_H_
#define BBKCONV_TOOLS_FLEET_COMMAND_H_

#include <string>

#include "commands.h"
#include "fleet_analysis.h"
#include "fleet_table.h"

namespace bbkconv {
namespace tools {

struct FleetTableCommand {
  const char* name;         // "trips"
  const char* description;  // for --help
  const char* about;        // for --help: what each row holds, ending in a line feed
  const char* examples;     // for --help, after the options' explanation
  FleetTable (*table)(const FleetDay& day);
};

// Registers the command on root. Its run reads FILE, analyses it, and
// prints the table: kExitSuccess, kExitUsage for options the analysis does
// not take, kExitFailure for a file that cannot be read or analysed.
Command AddFleetTableCommand(CLI::App* root, const FleetTableCommand& command);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_FLEET_COMMAND_H_
