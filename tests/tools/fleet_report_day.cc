// Writes the generated stop-and-go day (tests/tools/fleet_days.h: 86,400
// samples) to the path given, for the browser test of the day report and
// the README's picture of it, and prints what the
// library's analysis finds in it as one JSON object: the marks the report
// must draw.
#include <bbkconv/bbk.h>
#include <bbkconv/bbk_analytics.h>

#include <cstdio>
#include <exception>

#include "tests/tools/fleet_days.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DAY.bbk\n", argv[0]);
    return 2;
  }
  try {
    bbkconv_test::WriteFleetDay(argv[1],
                                bbkconv_test::BuildDay(bbkconv_test::StopAndGoDay()).samples,
                                bbkconv_test::StopAndGoAlarms());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  bbk_error_t error;
  bbk_file_t* file = nullptr;
  bbk_analysis_t* analysis = nullptr;
  if (bbk_file_open(argv[1], &file, &error) != BBK_OK ||
      bbk_analyze_file(file, nullptr, &analysis, &error) != BBK_OK) {
    std::fprintf(stderr, "%s\n", error.message);
    bbk_file_close(file);
    return 1;
  }
  std::printf("{\"trips\": %zu, \"stops\": %zu, \"episodes\": %zu}\n",
              bbk_analysis_trip_count(analysis), bbk_analysis_stop_count(analysis),
              bbk_analysis_alarm_episode_count(analysis));
  bbk_analysis_free(analysis);
  bbk_file_close(file);
  return 0;
}
