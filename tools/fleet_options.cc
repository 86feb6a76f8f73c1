/*
 * Declares the analysis flags to CLI11 and turns the parsed values into the library's option
 * struct. Checking happens in two stages: validators refuse a number below its bound during the
 * parse, and the library itself then judges the whole set through a trial analysis of no samples.
 * AddAnalysisOptions must therefore run before the parse and MakeAnalysisOptions after it, both on
 * the same flags.
 */
#include "fleet_options.h"

#include <CLI/CLI.hpp>

#include "time_options.h"

namespace bbkconv {
namespace tools {
namespace {

// Frees an analysis the library made only to check the options.
struct AnalysisFree {
  void operator()(bbk_analysis_t* analysis) const { bbk_analysis_free(analysis); }
};

// Whether the library takes the options: an analysis of no samples checks
// every threshold and resolves the zone name, before any file is read.
bool LibraryTakes(const bbk_analysis_options_t& options, std::string* error) {
  // Both sample arrays are empty, so a failure can only concern the options. The library's message
  // is copied into *error before failure goes out of scope.
  bbk_analysis_t* analysis = nullptr;
  bbk_error_t failure;
  if (bbk_analyze_samples(nullptr, 0, nullptr, 0, &options, &analysis, &failure) != BBK_OK) {
    *error = failure.message;
    return false;
  }
  // The result itself is not needed; owned exists to release it on return.
  std::unique_ptr<bbk_analysis_t, AnalysisFree> owned(analysis);
  return true;
}

// A check that a number is at least low (above it when strict), with a
// message that says so.
CLI::Validator AtLeast(double low, bool strict) {
  // Built once and captured by value, because the validator is called long after this function has
  // returned. With low 0, the strict form refuses 0 with "expected a number above 0, got '0'",
  // while the other form accepts it. The labels POSITIVE and NONNEGATIVE fit only a low of 0,
  // which is what every call below passes.
  const std::string bound = (strict ? "above " : "at least ") + CLI::detail::to_string(low);
  return CLI::Validator(
      [low, strict, bound](std::string& text) -> std::string {
        // Parsed only to be compared; CLI11 converts the text again when it stores the option.
        double value = 0;
        if (!CLI::detail::lexical_cast(text, value) || value < low || (strict && value == low)) {
          return "expected a number " + bound + ", got '" + text + "'";
        }
        return "";
      },
      strict ? "POSITIVE" : "NONNEGATIVE");
}

}  // namespace

// Commands append their examples directly behind this text, so the final line feed has to stay.
const char kAnalysisOptionsHelp[] =
    "Times are the recorder's calendar times, as it recorded them. --utc-offset\n"
    "says how its clock relates to UTC; days begin at the clock's midnight, or\n"
    "with --time-zone at the midnights of that zone (a name of the system's zone\n"
    "database such as Europe/Berlin, or a fixed offset such as +02:00).\n"
    "A trip begins when the speed stays at or above --moving-speed for\n"
    "--min-trip-duration seconds or --min-trip-distance metres, and ends after\n"
    "--min-stop-duration seconds of stillness, when the ignition turns off, or\n"
    "before a gap in the samples of --max-gap seconds. Positions without a fix,\n"
    "at 0,0, at a repeated time or beyond a jump faster than --max-jump-speed are\n"
    "dropped (--no-clean keeps every fix). Durations are H:MM:SS in tables and\n"
    "seconds in --json and --csv.\n";

void AddAnalysisOptions(CLI::App* app, AnalysisFlags* flags) {
  // Options are bound straight to the fields of flags->thresholds. capture_default_str reads each
  // field at registration, so --help shows the values the struct holds now, and an option the user
  // leaves out keeps that value.
  bbk_analysis_options_t& t = flags->thresholds;
  app->add_option("--moving-speed", t.moving_speed_kmh, "Moving at this speed and above, km/h")
      ->check(AtLeast(0, false))
      ->capture_default_str();
  app->add_option("--min-trip-duration", t.min_trip_duration_s,
                  "Motion this long starts a trip, seconds")
      ->check(AtLeast(0, false))
      ->capture_default_str();
  app->add_option("--min-trip-distance", t.min_trip_distance_m,
                  "Motion this far starts a trip, metres")
      ->check(AtLeast(0, false))
      ->capture_default_str();
  app->add_option("--min-stop-duration", t.min_stop_duration_s,
                  "Stillness this long ends a trip, seconds")
      ->check(AtLeast(0, false))
      ->capture_default_str();
  // The upper limits (gaps, sample interval, jump speed) must be above 0, whereas the moving speed
  // and the minimums may be 0.
  app->add_option("--max-gap", t.max_gap_s, "A gap in the samples this long ends a trip, seconds")
      ->check(AtLeast(0, true))
      ->capture_default_str();
  app->add_option("--min-idle", t.min_idle_s,
                  "Standing with the ignition on this long is idling, seconds")
      ->check(AtLeast(0, false))
      ->capture_default_str();
  app->add_option("--max-idle-gap", t.max_idle_gap_s,
                  "A longer interval between samples counts as no idling, seconds")
      ->check(AtLeast(0, true))
      ->capture_default_str();
  app->add_option("--max-sample-interval", t.max_sample_interval_s,
                  "A longer interval between samples is no data, seconds")
      ->check(AtLeast(0, true))
      ->capture_default_str();
  app->add_option("--max-jump-speed", t.max_jump_speed_kmh,
                  "A position reached faster than this is a jump and dropped, km/h")
      ->check(AtLeast(0, true))
      ->capture_default_str();
  app->add_option("--min-segment", t.min_segment_m,
                  "While still, shorter moves add no distance, metres")
      ->check(AtLeast(0, false))
      ->capture_default_str();
  app->add_flag("--no-clean", flags->no_clean, "Keep every fix: no clean-up of positions");
  app->add_option("--utc-offset", flags->utc_offset,
                  "Offset of the recorder clock from UTC, +HH:MM or -HH:MM (default +00:00)");
  app->add_option("--time-zone", flags->time_zone,
                  "Zone whose midnights split the days: a zone name or +HH:MM (default: the "
                  "recorder clock's)");
}

bool MakeAnalysisOptions(const AnalysisFlags& flags, bbk_analysis_options_t* options,
                         std::string* error) {
  // All work is done on a copy that reaches *options only after the last check, so a failure
  // leaves the caller's options as they were.
  bbk_analysis_options_t o = flags.thresholds;
  // Derived from no_clean alone, overriding whatever the thresholds were initialised with.
  o.clean_positions = flags.no_clean ? 0 : 1;
  if (!ParseUtcOffset(flags.utc_offset, &o.clock_utc_offset_s)) {
    *error = "--utc-offset: expected +HH:MM or -HH:MM, got '" + flags.utc_offset + "'";
    return false;
  }
  // Without a zone, days begin at the recorder clock's own midnight.
  o.day_time_zone = nullptr;
  o.day_utc_offset_s = o.clock_utc_offset_s;
  // A --time-zone that parses as an offset replaces the day offset and needs no name: with
  // --utc-offset +08:00 and --time-zone +02:00 the clock stays at +08:00 while days split at
  // +02:00. Text that does not parse as an offset is taken for a zone name.
  const bool zone_named =
      !flags.time_zone.empty() && !ParseUtcOffset(flags.time_zone, &o.day_utc_offset_s);
  // Thresholds are checked while no zone name is set. The second check below differs from this one
  // only in the name, so a failure there belongs to --time-zone and can be reported under it.
  if (!LibraryTakes(o, error)) return false;
  if (zone_named) {
    o.day_time_zone = flags.time_zone.c_str();
    if (!LibraryTakes(o, error)) {
      *error = "--time-zone " + flags.time_zone + ": " + *error;
      return false;
    }
  }
  *options = o;
  return true;
}

}  // namespace tools
}  // namespace bbkconv
