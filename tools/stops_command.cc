// bbkconv stops: the stops between the trips of a file, one row each.
#include "fleet_command.h"
#include "fleet_tables.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kStopsAbout[] =
    "Each stop lies before the first trip, between two trips or after the last:\n"
    "its start (the first still sample) and end, duration, the time of it with the\n"
    "ignition on (when the samples tell the ignition), idling and its place.\n";
constexpr char kStopsExamples[] =
    "Examples:\n"
    "  bbkconv stops day.bbk\n"
    "  bbkconv stops day.bbk --json --utc-offset +08:00";

}  // namespace

Command AddStopsCommand(CLI::App* root, const GlobalOptions*) {
  return AddFleetTableCommand(
      root, {"stops", "List the stops of a file: times, ignition, idling, place", kStopsAbout,
             kStopsExamples, &StopTable});
}

}  // namespace tools
}  // namespace bbkconv
