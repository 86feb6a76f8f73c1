/* The C interface of bbkconv, fleet side: what a vehicle's day was made of.
 * From the status samples (and the alarms) of a file, the analysis finds the
 * trips and the stops between them, the idling, the distance driven over
 * cleaned positions, a summary per calendar day of the vehicle's zone, and
 * the alarms as named episodes. Everything is deterministic: the same
 * samples and options give the same results, bit for bit.
 *
 * Conventions, threads and growth as in bbk.h: int results (bbk_code_t), a
 * caller-owned bbk_error_t* last, out pointers written only on success, no
 * process-wide state. A bbk_analysis_t is read-only once made, so any number
 * of threads may read one handle at once.
 *
 * Times. Sample times are the recorder's calendar times; the analysis keys
 * them as bbk_time_to_seconds does (seconds since 1970 of the calendar time,
 * no zone applied) and hands out times in that key ("_key_s" fields). The
 * options say how the recorder clock relates to UTC and in which zone the
 * vehicle's days begin; with neither, days begin at the clock's midnight.
 *
 * The model.
 * - Samples and intervals: samples are taken in the order given; one whose
 *   time is no calendar time, or whose key is not after that of the last
 *   sample taken before it (a duplicate time, or one out of order), is
 *   dropped whole (BBK_DROP_DUPLICATE) and takes part in nothing below. The
 *   interval from one sample to the next belongs to the first: to its state
 *   (moving, idle, inside a trip). An interval longer than
 *   max_sample_interval_s is no data, the whole of it.
 * - Clean-up (on by default): a sample's position takes part in distance and
 *   in trip and stop positions only when it is a fix (position_valid, with
 *   finite coordinates within +-90 and +-180 degrees), is not 0,0, and does
 *   not imply a speed above max_jump_speed_kmh from the last kept position (a
 *   jump; the third jump in a row, each within that speed of the one before,
 *   is kept instead: the last kept position was the outlier, and the leap
 *   adds no distance). While the vehicle is not moving the position is
 *   frozen: segments shorter than min_segment_m add no distance, and the next
 *   segment is measured from the frozen position. Every dropped sample is counted by
 *   reason. A dropped position still counts in durations. With
 *   clean_positions 0, 0,0 and jumps are kept and nothing is frozen.
 * - Distance: great circle (haversine, mean Earth radius 6371008.8 m) between
 *   consecutive kept positions. The vehicle-bus odometer is a cross-check
 *   only: bus_odometer is taken as tenths of a kilometre (100 m a unit), and
 *   the check holds over a span when some sample in it carries the odometer,
 *   its readings never go down, and its increase is at most twice the
 *   distance plus 1 km.
 * - Motion: a sample is moving when it has a fix (clean or not) and its
 *   speed_kmh is at least moving_speed_kmh; a sample without a fix is not
 *   moving. For trips a moving sample with the ignition known off counts as
 *   still. A trip starts (at its first moving sample) when the run of motion
 *   has lasted min_trip_duration_s or covered min_trip_distance_m; it ends
 *   (at its last moving sample) when stillness has lasted min_stop_duration_s
 *   since its first still sample, at once when the ignition is known and
 *   turns off (at the sample before, the last with the ignition on), and at
 *   its last moving sample before an interval of max_gap_s or more. A trip
 *   still open at the end of the data is closed at its last moving sample and
 *   flagged truncated. A short flip back (motion during a pending stop,
 *   stillness during a pending start) resets the pending change.
 * - Stops: each run of samples outside trips is a stop: before the first
 *   trip, between two trips, after the last. Its time runs from the end of
 *   the trip before it (else its first sample) to the start of the trip after
 *   it (else its last sample), so that trips and stops follow each other
 *   without a hole; where no sample lies between two trips (a gap between
 *   them) there is no stop.
 * - Ignition: known when the samples carry the ACC or ignition alarm bit
 *   (alarm bits 1 "acc" and 12 "Ign") at least once, or the alarms hold an
 *   ACC (17) or ignition (1000) record: a file stores the bits as such
 *   records at each sample's time, unless its writer was given alarm records
 *   of its own. A sample's ignition is on while either bit is set or such a
 *   record spans its time key.
 * - Idle: an interval is idle when its sample has the ignition on and is not
 *   moving, it is no longer than max_idle_gap_s (nor max_sample_interval_s),
 *   and the run of such intervals it belongs to lasts min_idle_s or more.
 *   Reported per trip, per stop and per day.
 * - Days: the calendar days of the day zone. A day is listed when a sample
 *   or an alarm's start lies in it, or an interval with data (or inside a
 *   trip) reaches it; days lying wholly inside a stretch without data are
 *   left out. Its time:
 *   driving (inside trips, idle excluded), idle, parked (outside trips, idle
 *   excluded) and no data (intervals of more than max_sample_interval_s
 *   between samples, and the parts of the day before the first and after the
 *   last sample) add up to the day's length. A trip belongs to the day it
 *   starts on; its distance and durations are split at midnight into the
 *   days they fall in, the distance in proportion to the time.
 * - Alarms: an alarm whose start is no calendar time is left out; an end
 *   before the start (or no time) is the start.
 *
 * Options out of range are BBK_EINVAL: struct_size below the reserved
 * fields, clean_positions other than 0 and 1, a negative or non-finite
 * speed or distance, max_jump_speed_kmh 0, a duration below 0 or above 86400
 * seconds, an offset beyond 18 hours either way.
 */
#ifndef BBKCONV_BBK_ANALYTICS_H_
#define BBKCONV_BBK_ANALYTICS_H_

#include "bbkconv/bbk.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct bbk_analysis_t bbk_analysis_t;

/* The thresholds; BBK_ANALYSIS_OPTIONS_INIT gives the defaults shown. */
typedef struct bbk_analysis_options_t {
  size_t struct_size;            /* sizeof(bbk_analysis_options_t) */
  int32_t clean_positions;       /* 1: the clean-up above (default); 0: every fix kept */
  double max_jump_speed_kmh;     /* 250 */
  double min_segment_m;          /* 5: shorter segments while still add nothing */
  double moving_speed_kmh;       /* 5 */
  int32_t min_trip_duration_s;   /* 300 */
  double min_trip_distance_m;    /* 500 */
  int32_t min_stop_duration_s;   /* 300 */
  int32_t max_gap_s;             /* 3600: a gap this long ends a trip */
  int32_t min_idle_s;            /* 60 */
  int32_t max_idle_gap_s;        /* 300 */
  int32_t max_sample_interval_s; /* 300: a longer interval is no data */
  /* The recorder clock's offset from UTC, in seconds east; used to place
   * the samples in the day zone and in UTC for exports. */
  int32_t clock_utc_offset_s; /* 0 */
  /* The zone whose midnights split days: a name of the system's zone
   * database ("Europe/Berlin"; the TZif files under TZDIR when the
   * environment sets it, else under /usr/share/zoneinfo), or NULL to use
   * day_utc_offset_s. A name is resolved when the analysis runs; a name of
   * other bytes than [A-Za-z0-9_+-/], with a leading, trailing or doubled
   * '/', or ".." is refused before anything is opened. A refused or unknown
   * name, or a file that is no zone file, is BBK_EINVAL. On a day the zone
   * shifts at midnight, the day begins at its first second. */
  const char* day_time_zone; /* NULL */
  int32_t day_utc_offset_s;  /* 0, with clock_utc_offset_s 0: the clock's midnight */
  int32_t reserved_int[7];
  double reserved_double[4];
  const void* reserved_pointer[4];
} bbk_analysis_options_t;

/* clang-format off */
#define BBK_ANALYSIS_OPTIONS_INIT                                                    \
  {sizeof(bbk_analysis_options_t), 1, 250.0, 5.0, 5.0, 300, 500.0, 300, 3600, 60,   \
   300, 300, 0, NULL, 0, {0}, {0}, {NULL}}
/* clang-format on */

/* Why a sample's position was dropped. */
typedef enum bbk_drop_reason_t {
  BBK_DROP_NONE = 0,      /* kept */
  BBK_DROP_NO_FIX = 1,    /* position_valid is 0 */
  BBK_DROP_ZERO = 2,      /* 0,0 */
  BBK_DROP_DUPLICATE = 3, /* a time key not after the one before, or no time: dropped whole */
  BBK_DROP_JUMP = 4       /* implies a speed above max_jump_speed_kmh */
} bbk_drop_reason_t;

/* A place and moment: the time key and the kept position nearest to it in
 * time, the earlier on a tie (valid 0 when the analysis has no kept position
 * at all). */
typedef struct bbk_place_t {
  int64_t time_key_s;
  double latitude_deg;
  double longitude_deg;
  int32_t position_valid;
  int32_t reserved;
} bbk_place_t;

typedef struct bbk_trip_t {
  bbk_place_t start;
  bbk_place_t end;
  double distance_m;
  int64_t duration_s;      /* end - start */
  int64_t idle_s;          /* idling inside the trip */
  double max_speed_kmh;    /* the highest speed of a fix in the trip */
  double avg_speed_kmh;    /* distance / (duration - idle), 0 when that is 0 */
  int32_t truncated;       /* 1: still open at the end of the data */
  int32_t odometer_valid;  /* 1: the two odometer fields are set */
  uint32_t odometer_start; /* the first and last reading in the trip, as the */
  uint32_t odometer_end;   /*   vehicle bus reports them */
  size_t first_sample;     /* index of the trip's first and last sample in */
  size_t last_sample;      /*   the analysis's samples (bbk_analysis_point) */
  int64_t reserved[4];
} bbk_trip_t;

typedef struct bbk_stop_t {
  bbk_place_t start;     /* when the trip before ended, at its first sample's position */
  bbk_place_t end;       /* when the trip after starts, at its last sample's position */
  int64_t duration_s;    /* end - start, no data included */
  int64_t ignition_on_s; /* of it with the ignition on, no data excluded; 0 when unknown */
  int64_t idle_s;        /* idling (ignition on, at least min_idle_s) */
  int32_t ignition_known;
  int32_t reserved_int;
  size_t first_sample; /* its first and last sample in the analysis's samples */
  size_t last_sample;
  int64_t reserved[4];
} bbk_stop_t;

/* Samples dropped by the clean-up, by reason. */
typedef struct bbk_drop_counts_t {
  int64_t no_fix;
  int64_t zero;
  int64_t duplicate;
  int64_t jump;
} bbk_drop_counts_t;

/* One calendar day of the day zone. */
typedef struct bbk_day_summary_t {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t length_s;    /* 86400, or 82800 / 90000 on a day the zone shifts */
  int64_t start_key_s; /* the day's first second, as a time key */
  double distance_m;   /* driven in trips on the day */
  int64_t driving_s;
  int64_t idle_s;
  int64_t parked_s;
  int64_t no_data_s; /* the four add up to length_s */
  double max_speed_kmh;
  double avg_speed_kmh; /* distance / driving, 0 when driving is 0 */
  int32_t trip_count;   /* trips that start on the day */
  int32_t stop_count;   /* stops that start on the day */
  int64_t records;      /* status samples on the day */
  bbk_drop_counts_t dropped;
  int64_t alarm_count; /* alarm records starting on the day; by type: bbk_analysis_alarm_tally */
  int32_t temperature_inside_valid; /* 1 when some sample had one */
  int32_t temperature_outside_valid;
  double temperature_inside_min_c, temperature_inside_max_c, temperature_inside_avg_c;
  double temperature_outside_min_c, temperature_outside_max_c, temperature_outside_avg_c;
  int32_t odometer_valid; /* 1: the odometer cross-check below is set */
  int32_t ignition_known;
  double odometer_distance_m; /* the odometer's increase over the day's samples */
  int64_t reserved[8];
} bbk_day_summary_t;

/* Alarms of one type on one day. name is owned by the analysis and valid
 * until bbk_analysis_free. An input's name is the first not empty among the
 * samples' input_names. */
typedef struct bbk_alarm_tally_t {
  int32_t day_index; /* index of the bbk_day_summary_t */
  int32_t type;      /* the recorder's alarm type code */
  const char* name;  /* its meaning: "ACC", "over speed", the input's name, "type N" */
  int64_t count;     /* alarm records */
  int64_t episodes;  /* joined episodes (bbk_alarm_episode_t) */
  int64_t reserved[2];
} bbk_alarm_tally_t;

/* Alarm records of one type joined into one episode while they follow each
 * other, taken by start: the next overlaps the episode, or no status sample
 * lies strictly between the end of the episode so far and its start and they
 * are at most max_sample_interval_s apart. name as for bbk_alarm_tally_t. */
typedef struct bbk_alarm_episode_t {
  int32_t type;
  int32_t reserved_int;
  const char* name;
  bbk_place_t start;
  bbk_place_t end;
  int64_t records; /* alarm records joined */
  int64_t reserved[2];
} bbk_alarm_episode_t;

/* One status sample as the analysis saw it, for drawing and exports: one per
 * sample given, in the order given. A sample dropped whole has its own time
 * key (BBK_TIME_INVALID for no time), the distance of the sample before,
 * and trip and stop -1. */
typedef struct bbk_analysis_point_t {
  int64_t time_key_s;
  double latitude_deg; /* as recorded (valid when drop_reason is NONE) */
  double longitude_deg;
  double speed_kmh;
  double course_deg;
  double distance_m; /* cumulative kept distance up to this sample */
  double temperature_inside_c;
  double temperature_outside_c;
  int32_t drop_reason; /* a bbk_drop_reason_t */
  int32_t moving;      /* speed >= moving_speed_kmh */
  int32_t ignition;    /* 1 on, 0 off, -1 unknown */
  int32_t trip_index;  /* the trip it lies in, or -1 */
  int32_t stop_index;  /* the stop it lies in, or -1 */
  uint8_t temperature_inside_valid;
  uint8_t temperature_outside_valid;
  uint8_t reserved_flags[2];
  int64_t reserved[2];
} bbk_analysis_point_t;

/* Analyses the status samples and alarms of file (its status stream and
 * the alarms of it, read as bbk_cursor_open reads them; a sample's empty
 * input names are those of the file's header). options may be NULL
 * (the defaults); it is read only during the call. *out is a new analysis
 * owned by the caller, released with bbk_analysis_free; the file may be
 * closed at once. Errors: BBK_EINVAL (NULL file or out, options out of range,
 * a refused or unknown zone name), the errors of bbk_cursor_open and its
 * next functions (BBK_ENOTFOUND for a file without a status stream),
 * BBK_ENOMEM. Any thread. */
BBK_API int bbk_analyze_file(const bbk_file_t* file, const bbk_analysis_options_t* options,
                             bbk_analysis_t** out, bbk_error_t* error);

/* The same over the host's samples (in time order as a file holds them) and
 * alarms (alarms may be NULL with alarm_count 0). Input names for the alarm
 * names come from the samples' input_names. The arrays are not kept. Errors:
 * BBK_EINVAL (NULL samples with a count, NULL out, bad options), BBK_ENOMEM.
 * Any thread. */
BBK_API int bbk_analyze_samples(const bbk_status_t* samples, size_t sample_count,
                                const bbk_alarm_t* alarms, size_t alarm_count,
                                const bbk_analysis_options_t* options, bbk_analysis_t** out,
                                bbk_error_t* error);

/* Releases an analysis; NULL is allowed. REQUIRES: no other thread uses it. */
BBK_API void bbk_analysis_free(bbk_analysis_t* analysis);

/* An analysis made from samples and alarms handed over in parts, for a host
 * that reads them a batch at a time: it keeps only what the analysis reads
 * of each sample (64 bytes of a bbk_status_t's 376), never the host's
 * records. The result equals bbk_analyze_samples over all the parts in
 * their order. One thread at a time. Since 1.3 (BBKCONV_1.3). */
typedef struct bbk_analysis_builder_t bbk_analysis_builder_t;

/* A new builder at *out, owned by the caller (bbk_analysis_builder_free),
 * with options (NULL: the defaults; read only during the call). Errors:
 * BBK_EINVAL (NULL out, bad options), BBK_ENOMEM. Any thread. */
BBK_API int bbk_analysis_builder_open(const bbk_analysis_options_t* options,
                                      bbk_analysis_builder_t** out, bbk_error_t* error);

/* Appends sample_count samples and alarm_count alarms (either may be NULL
 * with a count of 0); the arrays are not kept. Errors: BBK_EINVAL (NULL
 * builder, NULL array with a count, a builder already finished),
 * BBK_ENOMEM (what was added before the call stays added). */
BBK_API int bbk_analysis_builder_add(bbk_analysis_builder_t* builder, const bbk_status_t* samples,
                                     size_t sample_count, const bbk_alarm_t* alarms,
                                     size_t alarm_count, bbk_error_t* error);

/* Analyses what was added into a new analysis at *out (as
 * bbk_analyze_samples) and releases what the builder held; the builder
 * takes nothing more, and is still freed with bbk_analysis_builder_free.
 * Errors: BBK_EINVAL (NULL builder or out, a builder already finished),
 * BBK_ENOMEM. */
BBK_API int bbk_analysis_builder_finish(bbk_analysis_builder_t* builder, bbk_analysis_t** out,
                                        bbk_error_t* error);

/* Releases a builder; NULL is allowed. */
BBK_API void bbk_analysis_builder_free(bbk_analysis_builder_t* builder);

/* Counts; 0 for a NULL analysis. Any thread. */
BBK_API size_t bbk_analysis_trip_count(const bbk_analysis_t* analysis);
BBK_API size_t bbk_analysis_stop_count(const bbk_analysis_t* analysis);
BBK_API size_t bbk_analysis_day_count(const bbk_analysis_t* analysis);
BBK_API size_t bbk_analysis_alarm_tally_count(const bbk_analysis_t* analysis);
BBK_API size_t bbk_analysis_alarm_episode_count(const bbk_analysis_t* analysis);
BBK_API size_t bbk_analysis_point_count(const bbk_analysis_t* analysis);

/* Item index, in time order (tallies by day, then type), into *out.
 * Errors: BBK_EINVAL (NULL analysis or out, index out of range). Any
 * thread. */
BBK_API int bbk_analysis_trip(const bbk_analysis_t* analysis, size_t index, bbk_trip_t* out,
                              bbk_error_t* error);
BBK_API int bbk_analysis_stop(const bbk_analysis_t* analysis, size_t index, bbk_stop_t* out,
                              bbk_error_t* error);
BBK_API int bbk_analysis_day(const bbk_analysis_t* analysis, size_t index, bbk_day_summary_t* out,
                             bbk_error_t* error);
BBK_API int bbk_analysis_alarm_tally(const bbk_analysis_t* analysis, size_t index,
                                     bbk_alarm_tally_t* out, bbk_error_t* error);
BBK_API int bbk_analysis_alarm_episode(const bbk_analysis_t* analysis, size_t index,
                                       bbk_alarm_episode_t* out, bbk_error_t* error);
BBK_API int bbk_analysis_point(const bbk_analysis_t* analysis, size_t index,
                               bbk_analysis_point_t* out, bbk_error_t* error);

/* The meaning of alarm type code type: "ACC" (17), "over speed" (15),
 * "under speed" (14), "ignition" (1000), "input N" (5 to 13: inputs 1 to 9),
 * otherwise "type N". Written NUL-terminated into name (size bytes, cut to
 * fit); returns the length of the whole text. The input's own name, when a
 * file gives one, is in the analysis's tallies and episodes. Any thread. */
BBK_API size_t bbk_alarm_type_name(int32_t type, char* name, size_t size);

/* The UTC time (seconds since 1970) of a time key, under the options'
 * clock_utc_offset_s: key - offset; key itself for a NULL analysis. Any
 * thread. */
BBK_API int64_t bbk_analysis_utc_seconds(const bbk_analysis_t* analysis, int64_t time_key_s);

#ifdef __cplusplus
}
#endif

#endif /* BBKCONV_BBK_ANALYTICS_H_ */
