// bbkconv trips: the trips the analysis finds in a file, one row each.
#include "fleet_command.h"
#include "fleet_tables.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kTripsAbout[] =
    "Each trip: its start and end (recorder time and place), duration, idling\n"
    "inside it, distance over the cleaned positions, top and average speed\n"
    "(distance over the time not idling), and whether the data ended inside it.\n";
constexpr char kTripsExamples[] =
    "Examples:\n"
    "  bbkconv trips day.bbk\n"
    "  bbkconv trips day.bbk --csv --min-stop-duration 600 > trips.csv";

}  // namespace

Command AddTripsCommand(CLI::App* root, const GlobalOptions*) {
  return AddFleetTableCommand(
      root, {"trips", "List the trips of a file: times, places, distance, speeds", kTripsAbout,
             kTripsExamples, &TripTable});
}

}  // namespace tools
}  // namespace bbkconv
