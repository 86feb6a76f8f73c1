/* Prints the trips, days and alarms of a black-box file through the
 * analyses of bbk_analytics.h, in strict C99.
 *   read_day_trips FILE [ZONE]
 * ZONE names the zone whose midnights split the days ("Europe/Berlin");
 * without it days begin at the recorder clock's midnight. */
#include <bbkconv/bbk.h>
#include <bbkconv/bbk_analytics.h>
#include <stdio.h>

/* Prints only the time of day of a key counted in seconds. In C99 % keeps the sign of the left
   operand, so a negative key needs the added day: -1 gives -1, then 86399, printed as 23:59:59. A
   key of 30000 prints as 08:20:00. */
static void PrintKey(int64_t key) {
  const int64_t seconds = ((key % 86400) + 86400) % 86400;
  printf("%02d:%02d:%02d", (int)(seconds / 3600), (int)(seconds / 60 % 60), (int)(seconds % 60));
}

/* Trips are fetched by index from 0 but numbered from 1 in the output. A failing fetch ends the
   list without a message, as NULL is passed for the error. */
static void PrintTrips(const bbk_analysis_t* analysis) {
  size_t i;
  const size_t count = bbk_analysis_trip_count(analysis);
  printf("%u trip(s)\n", (unsigned)count);
  for (i = 0; i < count; ++i) {
    bbk_trip_t trip;
    if (bbk_analysis_trip(analysis, i, &trip, NULL) != BBK_OK) return;
    printf("trip %u: ", (unsigned)(i + 1));
    /* The date is not shown, so a trip that runs past midnight prints an end time earlier than its
       start. */
    PrintKey(trip.start.time_key_s);
    printf(" to ");
    PrintKey(trip.end.time_key_s);
    printf(", %.2f km, %.0f km/h at most, %lld s idle%s\n", trip.distance_m / 1000.0,
           trip.max_speed_kmh, (long long)trip.idle_s, trip.truncated ? ", open at the end" : "");
  }
}

static void PrintDays(const bbk_analysis_t* analysis) {
  size_t i;
  for (i = 0; i < bbk_analysis_day_count(analysis); ++i) {
    bbk_day_summary_t day;
    if (bbk_analysis_day(analysis, i, &day, NULL) != BBK_OK) return;
    printf("%04d-%02d-%02d: driving %lld s, idle %lld s, parked %lld s, no data %lld s, %.2f km\n",
           (int)day.year, (int)day.month, (int)day.day, (long long)day.driving_s,
           (long long)day.idle_s, (long long)day.parked_s, (long long)day.no_data_s,
           day.distance_m / 1000.0);
  }
}

/* The day is printed as the tally's day_index, not as a date; count and episodes are separate
   figures of the same tally. */
static void PrintAlarms(const bbk_analysis_t* analysis) {
  size_t i;
  for (i = 0; i < bbk_analysis_alarm_tally_count(analysis); ++i) {
    bbk_alarm_tally_t tally;
    if (bbk_analysis_alarm_tally(analysis, i, &tally, NULL) != BBK_OK) return;
    printf("day %d, %s: %lld record(s), %lld episode(s)\n", (int)tally.day_index, tally.name,
           (long long)tally.count, (long long)tally.episodes);
  }
}

int main(int argc, char** argv) {
  bbk_error_t error;
  bbk_file_t* file = NULL;
  bbk_analysis_t* analysis = NULL;
  bbk_analysis_options_t options = BBK_ANALYSIS_OPTIONS_INIT;
  int code;
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: read_day_trips FILE [ZONE]\n");
    return 2;
  }
  /* Without ZONE the field keeps the value from the initialiser. The pointer into argv stays valid
     for the whole run, so no copy is needed. */
  if (argc == 3) options.day_time_zone = argv[2];
  code = bbk_file_open(argv[1], &file, &error);
  if (code == BBK_OK) {
    code = bbk_analyze_file(file, &options, &analysis, &error);
    bbk_file_close(file); /* the analysis keeps nothing of the file */
  }
  /* code comes from the open or, if that succeeded, from the analysis, so past this check analysis
     is ready for the three printing functions. It must be freed after the last of them. */
  if (code != BBK_OK) {
    fprintf(stderr, "%s: %s\n", bbk_code_string(code), error.message);
    return 1;
  }
  PrintTrips(analysis);
  PrintDays(analysis);
  PrintAlarms(analysis);
  bbk_analysis_free(analysis);
  return 0;
}
