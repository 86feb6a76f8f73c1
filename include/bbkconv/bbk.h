/* The C interface of bbkconv, reading side: opening a black-box file, its
 * header and stream directory, a stream's decompressed bytes, and the records
 * of every family through cursors.
 *
 * Conventions. Every function but the version, time and release helpers
 * returns a bbk_code_t: BBK_OK (0) on success, a documented non-error value
 * (BBK_DONE, BBK_STOPPED) where it says so, or an error code. The last
 * argument of such a function is a bbk_error_t* that may be NULL; when given,
 * it is filled on every error and set to BBK_OK with an empty message on
 * success. Out pointers are written only on success.
 *
 * Threads. The library keeps no process-wide state: any number of handles
 * may be used on any number of threads. A bbk_file_t is read-only once
 * opened, so any number of threads may call the functions taking a
 * const bbk_file_t* on one handle at once. A cursor belongs to one thread at
 * a time; it may move between threads between calls.
 *
 * Growth. The output structs keep their size; fields are added in place of
 * their reserved bytes, which the library sets to zero. The options struct
 * starts with its own size, set by BBK_READ_OPTIONS_INIT.
 *
 * Diagnostics. The container routines below this interface still emit the
 * lines of the legacy debug-output handler when one is set.
 */
#ifndef BBKCONV_BBK_H_
#define BBKCONV_BBK_H_

#include <stddef.h>
#include <stdint.h>

/* BBK_VERSION_MAJOR, _MINOR, _PATCH, _STRING and _NUMBER. */
#include "bbkconv/version.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define BBK_API __attribute__((visibility("default")))
#else
#define BBK_API
#endif

/* Result codes. The numbers are frozen. */
typedef enum bbk_code_t {
  BBK_OK = 0,
  BBK_DONE = 1,          /* a cursor has handed out its last record */
  BBK_STOPPED = 2,       /* the host's stop flag ended a cursor */
  BBK_EINVAL = -1,       /* a NULL handle or out pointer, or an argument out of range */
  BBK_ENOMEM = -2,       /* an allocation failed */
  BBK_EIO = -3,          /* the file could not be opened or read */
  BBK_EFORMAT = -4,      /* not a black-box file: the header cannot be read, or its
                            directory names bytes outside the file (a truncated file) */
  BBK_ECORRUPT = -5,     /* a stream's bytes cannot be decoded */
  BBK_ENOTFOUND = -6,    /* the file has no stream of the kind asked for */
  BBK_EUNSUPPORTED = -7, /* the stream's storage type holds no BSON documents */
  BBK_EINTERNAL = -8     /* an unexpected failure inside the library */
} bbk_code_t;

#define BBK_ERROR_MESSAGE_SIZE 256

/* An error, owned and allocated by the caller (usually on its stack). */
typedef struct bbk_error_t {
  int32_t code;                         /* a bbk_code_t */
  int32_t stream_index;                 /* the stream the error concerns, or -1 */
  int64_t file_offset;                  /* the byte offset in the file it concerns, or -1 */
  char message[BBK_ERROR_MESSAGE_SIZE]; /* NUL-terminated English text */
} bbk_error_t;

/* A short constant English name of code ("BBK_EIO: input/output error");
 * "unknown code" for any other value. The text is static; never free it.
 * Any thread. */
BBK_API const char* bbk_code_string(int code);

/* The library's version text, "MAJOR.MINOR.PATCH", static; never free it.
 * Compare with BBK_VERSION_* to detect a header/library mismatch. Any
 * thread. */
BBK_API const char* bbk_version_string(void);
/* The library's BBK_VERSION_NUMBER. Any thread. */
BBK_API uint32_t bbk_version_number(void);

/* Releases memory the library allocated for the host (bbk_file_read_stream).
 * NULL is allowed. Any thread. */
BBK_API void bbk_free(void* memory);

/* ---- Files ------------------------------------------------------------ */

typedef struct bbk_file_t bbk_file_t;

/* How bbk_file_open_image treats the host's bytes. */
typedef enum bbk_image_mode_t {
  /* The host keeps the bytes alive and unchanged until bbk_file_close; the
   * library may read them in place. */
  BBK_IMAGE_BORROW = 0,
  /* The library copies the bytes before returning; the host may free them
   * at once. */
  BBK_IMAGE_COPY = 1
} bbk_image_mode_t;

/* Reads the file at path whole and parses its header and stream directory.
 * On success *out is a new handle owned by the caller, released with
 * bbk_file_close. Errors: BBK_EINVAL (NULL path or out), BBK_EIO (cannot be
 * opened or read; the message names the path and the system's reason),
 * BBK_EFORMAT (not a black-box file, or truncated), BBK_ENOMEM. Any thread. */
BBK_API int bbk_file_open(const char* path, bbk_file_t** out, bbk_error_t* error);

/* As bbk_file_open over size bytes of a file image in memory; mode is a
 * bbk_image_mode_t. Errors: BBK_EINVAL (NULL bytes or out, size 0 or above
 * 2^31 - 1, an unknown mode), BBK_EFORMAT, BBK_ENOMEM. Any thread. */
BBK_API int bbk_file_open_image(const void* bytes, size_t size, int mode, bbk_file_t** out,
                                bbk_error_t* error);

/* Releases a handle and everything it owns; NULL is allowed.
 * REQUIRES: no cursor opened on the file is still open, and no other thread
 * is using the handle. */
BBK_API void bbk_file_close(bbk_file_t* file);

/* The header of a file. The texts are NUL-terminated byte strings, never
 * NULL (empty when the file has none), owned by the handle and valid until
 * bbk_file_close. */
typedef struct bbk_header_t {
  const char* format_version; /* "1.0.0", "1.0.1", "1.0.2" or "1.1.0" */
  const char* date;           /* the day's date text as stored */
  const char* terminal_id;    /* the recorder's id */
  /* The device texts; versions 1.0.2 and 1.1.0 only, else empty. */
  const char* device_cmp;
  const char* device_lce;
  const char* device_dbv;
  const char* device_dmcu;
  const char* input_names[9]; /* inputs 1 to 9; versions 1.0.2 and 1.1.0 only */
  /* Time keys (hour * 10000 + minute * 100 + second) at which the data
   * begins and ends; 0 when unset. Versions 1.0.2 and 1.1.0 only. */
  int32_t start_time_key;
  int32_t end_time_key;
  int32_t stream_count;
  int32_t reserved_int[5];
  const void* reserved_ptr[4];
} bbk_header_t;

/* Fills *out with the header of file. Errors: BBK_EINVAL. Any thread. */
BBK_API int bbk_file_header(const bbk_file_t* file, bbk_header_t* out, bbk_error_t* error);

/* The kind of a stream: the number the directory stores. */
typedef enum bbk_stream_kind_t {
  BBK_STREAM_UNNAMED = 0,   /* the one stream of a version 1.0.0 file */
  BBK_STREAM_STATUS = 1,    /* the recorder's status records and what they carry */
  BBK_STREAM_PERSONNEL = 2, /* personnel records */
  BBK_STREAM_CAMERA = 3     /* a body-worn camera's records; see camera_id */
} bbk_stream_kind_t;

/* How a stream is stored: the number the header stores. All streams of a
 * file share one storage type. */
typedef enum bbk_storage_t {
  BBK_STORAGE_RAW = 0,
  BBK_STORAGE_RAW_WITH_NUL = 1,
  BBK_STORAGE_GZIP = 2,
  BBK_STORAGE_BASE64_GZIP = 3,
  BBK_STORAGE_RAW_BSON = 4,
  BBK_STORAGE_GZIP_BSON = 5,
  BBK_STORAGE_BASE64_GZIP_BSON = 6
} bbk_storage_t;

typedef struct bbk_stream_info_t {
  int32_t kind;          /* a bbk_stream_kind_t, or any other stored number */
  int32_t storage_type;  /* a bbk_storage_t */
  const char* camera_id; /* the camera's id; empty when none. Owned by the handle */
  int64_t file_offset;   /* offset in the file of the stream's first stored byte */
  int64_t stored_size;   /* bytes stored in the file */
  int64_t decoded_size;  /* bytes after decompression, as the directory says */
  int64_t reserved[4];
} bbk_stream_info_t;

/* Fills *out with the directory entry of stream index, 0 <= index <
 * stream_count. Errors: BBK_EINVAL (NULL, index out of range). Any thread. */
BBK_API int bbk_file_stream_info(const bbk_file_t* file, int32_t index, bbk_stream_info_t* out,
                                 bbk_error_t* error);

/* Decompresses stream index into a new buffer of *out_size bytes in
 * *out_bytes, which the caller releases with bbk_free; one NUL byte follows
 * the *out_size bytes and is not counted. Storage type 1 counts the NUL it
 * adds. Errors: BBK_EINVAL (NULL, index out of range), BBK_ECORRUPT (the
 * stored bytes cannot be decoded; stream_index and file_offset name the
 * stream), BBK_ENOMEM. Any thread. */
BBK_API int bbk_file_read_stream(const bbk_file_t* file, int32_t index, uint8_t** out_bytes,
                                 size_t* out_size, bbk_error_t* error);

/* ---- Time ------------------------------------------------------------- */

/* A calendar time as the recorder stored it. The recorder's time carries no
 * time zone; it is the recorder's local clock. */
typedef struct bbk_time_t {
  uint16_t year;
  uint16_t month;  /* 1 to 12 */
  uint16_t day;    /* 1 to 31 */
  uint16_t hour;   /* 0 to 23 */
  uint16_t minute; /* 0 to 59 */
  uint16_t second; /* 0 to 59 */
  uint16_t millisecond;
  uint16_t reserved;
} bbk_time_t;

/* The value bbk_time_to_seconds returns for a NULL time or a month outside
 * 1 to 12. */
#define BBK_TIME_INVALID INT64_MIN

/* Seconds since 1970-01-01 00:00:00, reading the fields as if they were UTC
 * (the recorder's time has no zone, so this is a key for ordering and
 * differences, not an instant), milliseconds ignored. No other field is
 * range-checked. Any thread. */
BBK_API int64_t bbk_time_to_seconds(const bbk_time_t* time);

/* ---- Output files ----------------------------------------------------- */

/* A new version of a file that the host writes, in the way the library
 * stores its own files: the bytes go to a temporary file beside the target
 * (unnamed where the file system allows), which is put on the storage device
 * and then given the target's name, so that a reader sees the former file or
 * the new one, never a mix, and a failure or a kill leaves the former file
 * untouched. A target that is no regular file (a device such as /dev/full, a
 * pipe), or a regular file in a directory the process may not write, is
 * written in place from its start instead. A symbolic link is followed; the
 * new version keeps the former file's permission bits and, where the process
 * may, its owner; a new file gets 0666 less the umask. */
typedef struct bbk_output_t bbk_output_t;

/* Opens a new, empty version of path. *out is a new handle owned by the
 * caller, released with bbk_output_close. Errors: BBK_EINVAL (NULL path or
 * out), BBK_EIO (path exists but cannot be written, or nothing can be
 * created; the message is "cannot open PATH: REASON"), BBK_ENOMEM. Any
 * thread; handles are independent, also for one target. */
BBK_API int bbk_output_open(const char* path, bbk_output_t** out, bbk_error_t* error);

/* Appends size bytes to the new version. Errors: BBK_EINVAL (NULL output,
 * NULL bytes with a size, an output already committed or failed), BBK_EIO
 * ("cannot write PATH: REASON"; the output is then failed: later writes and
 * the commit fail, and closing discards it). One thread at a time per
 * handle. */
BBK_API int bbk_output_write(bbk_output_t* output, const void* bytes, size_t size,
                             bbk_error_t* error);

/* Stores the new version and puts it in place of the target. On BBK_OK the
 * target holds exactly the bytes written. Errors: BBK_EINVAL (NULL, committed
 * before, or failed), BBK_EIO ("cannot write PATH: REASON"; the target keeps
 * its former content, unless it is written in place). Either way the handle
 * holds no file afterwards; release it with bbk_output_close. One thread at
 * a time per handle. */
BBK_API int bbk_output_commit(bbk_output_t* output, bbk_error_t* error);

/* Releases a handle, discarding a new version that was not committed; NULL
 * is allowed. */
BBK_API void bbk_output_close(bbk_output_t* output);

/* ---- Status records --------------------------------------------------- */

typedef struct bbk_status_cursor_t bbk_status_cursor_t;

/* One range of the time-of-day filter, both ends included; time keys are
 * hour * 10000 + minute * 100 + second, the date takes no part. */
typedef struct bbk_time_range_t {
  int32_t start_time_key;
  int32_t end_time_key;
} bbk_time_range_t;

/* Called after each document of the stream the cursor visits with the
 * fraction of the stream's documents visited so far, 0 < fraction <= 1.0,
 * and once with 1.0 when the cursor reaches the end. Runs on the thread
 * calling the cursor's next function; must not call into the same cursor. */
typedef void (*bbk_progress_fn)(double fraction, void* user);

typedef struct bbk_read_options_t {
  size_t struct_size; /* sizeof(bbk_read_options_t); set by BBK_READ_OPTIONS_INIT */
  /* The time-of-day filter: a record is handed out when some range holds
   * its time key; no ranges (count 0) admit every record. The ranges are
   * copied when the cursor opens. */
  const bbk_time_range_t* time_ranges;
  size_t time_range_count;
  /* When not NULL: a host byte read on each call of the cursor's next
   * function and before each document; once it is not zero, the call returns
   * BBK_STOPPED. It may be set from another thread and must stay valid until
   * the cursor is closed. */
  const volatile uint8_t* stop_flag;
  bbk_progress_fn progress; /* may be NULL */
  void* progress_user;      /* handed to progress unchanged */
  const void* reserved[4];
} bbk_read_options_t;

/* clang-format off */
#define BBK_READ_OPTIONS_INIT {sizeof(bbk_read_options_t), NULL, 0, NULL, NULL, NULL, {NULL}}
/* clang-format on */

/* One status sample. Validity flags are 0 (absent) or 1; a field whose flag
 * is 0 is zero. */
typedef struct bbk_status_t {
  bbk_time_t time;
  uint8_t position_valid; /* latitude, longitude, speed and course were recorded */
  uint8_t voltage_valid;
  uint8_t temperature_inside_valid;
  uint8_t temperature_outside_valid;
  uint8_t gsensor_valid;
  uint8_t inputs_valid; /* the input levels were recorded */
  uint8_t cspeed_valid;
  uint8_t cspeed_from_bus; /* 1 when the record carries a vehicle-bus speed */
  double latitude_deg;
  double longitude_deg;
  double speed_kmh;
  double course_deg;           /* heading, 0 to 359, clockwise from north */
  double voltage_v;            /* supply voltage */
  double temperature_inside_c; /* inside the recorder */
  double temperature_outside_c;
  double gsensor_x_g; /* acceleration along each axis, in g */
  double gsensor_y_g;
  double gsensor_z_g;
  double cspeed_kmh;            /* the sample's second speed value (key "cspeed") */
  char input_names[9][16];      /* inputs 1 to 9, NUL-terminated; names only in alarm */
  uint8_t input_level[9];       /* inputs 1 to 9 */
  uint8_t input_alarm_level[9]; /* input i is in alarm when its level equals this */
  /* Units of a record to write; cursors give 0. 1: speed_kmh holds miles
   * per hour, which writers convert (x 1.6093). Since 1.4. */
  uint8_t speed_unit;
  /* 1: both temperatures hold degrees Fahrenheit, which writers convert to
   * Celsius. Since 1.4. */
  uint8_t temperature_unit;
  uint8_t reserved_flags[4];
  uint32_t alarm_bits; /* bit j (0 to 12): alarm j active */
  /* Vehicle bus. bus_valid is 1 when the record carries the bus unit's
   * speed; every other bus field is zero when the record does not carry it. */
  uint8_t bus_valid;
  uint8_t bus_unit_speed; /* the bus unit's speed value */
  uint8_t bus_tacho_link;
  uint8_t bus_brake;
  uint8_t bus_headlight;
  uint8_t bus_signal_left;
  uint8_t bus_signal_right;
  uint8_t bus_key_position; /* 0 to 127 */
  uint8_t bus_key_valid;
  uint8_t bus_odometer_valid;
  uint8_t reserved_bus[6];
  uint16_t bus_speed;          /* the bus's speed value, as the bus reports it */
  uint16_t bus_odometer_short; /* the trip odometer, as the bus reports it */
  uint32_t bus_odometer;       /* the whole odometer, 0 to 2^31 - 1, as the bus reports it */
  uint8_t reserved[64];
} bbk_status_t;

/* Opens a cursor over the status records of file's status stream (the
 * first stream of kind BBK_STREAM_STATUS without a camera id, decompressed
 * once here); the records are those of bbk_cursor_open with
 * BBK_RECORDS_STATUS. options may be NULL (every record, no stop flag, no progress).
 * *out is a new cursor owned by the caller, released with
 * bbk_status_cursor_close. REQUIRES: file stays open until the cursor is
 * closed. Errors: BBK_EINVAL (NULL file or out, options->struct_size too
 * small, ranges NULL with a count), BBK_ENOTFOUND (no status stream),
 * BBK_EUNSUPPORTED (storage without BSON), BBK_ECORRUPT (the stream cannot be
 * decoded, or holds no whole document), BBK_ENOMEM. Any thread. */
BBK_API int bbk_status_cursor_open(const bbk_file_t* file, const bbk_read_options_t* options,
                                   bbk_status_cursor_t** out, bbk_error_t* error);

/* Decodes the stream's documents until one yields a record the filter
 * admits, and writes it to *out: BBK_OK. BBK_DONE when no document is left
 * (and after that on every call), BBK_STOPPED when the stop flag is set (on
 * every later call too). The records, in order, are those the legacy
 * ConvertJsonFileToBBkStructEx returns for the same file and ranges.
 * Errors: BBK_EINVAL, BBK_ECORRUPT (a malformed document ends the stream;
 * the records before it were handed out), BBK_ENOMEM. One thread at a time
 * per cursor. */
BBK_API int bbk_status_cursor_next(bbk_status_cursor_t* cursor, bbk_status_t* out,
                                   bbk_error_t* error);

/* Releases a cursor and the decompressed stream it holds; NULL is allowed. */
BBK_API void bbk_status_cursor_close(bbk_status_cursor_t* cursor);

/* ---- Record families -------------------------------------------------- */

/* The record families a cursor reads, one a cursor; the numbers are frozen.
 * The status stream carries the first five and the tenth, the personnel
 * stream the personnel records, and each camera's stream the three camera
 * families. */
typedef enum bbk_record_family_t {
  BBK_RECORDS_STATUS = 1,        /* bbk_status_t */
  BBK_RECORDS_ALARM = 2,         /* bbk_alarm_t: the alarms of the status stream */
  BBK_RECORDS_TRANSIT_BUS = 3,   /* bbk_transit_bus_t */
  BBK_RECORDS_CAR_BUS = 4,       /* bbk_car_bus_t */
  BBK_RECORDS_OBD = 5,           /* bbk_obd_t */
  BBK_RECORDS_PERSONNEL = 6,     /* bbk_personnel_t */
  BBK_RECORDS_CAMERA_STATUS = 7, /* bbk_camera_status_t: a camera's samples */
  BBK_RECORDS_CAMERA_EVENT = 8,  /* bbk_camera_event_t */
  BBK_RECORDS_CAMERA_ALARM = 9,  /* bbk_alarm_t: the alarms of a camera's stream */
  /* bbk_camera_event_t: the camera events the status stream carries (the
   * ones bbk_writer_add_camera_event stores), in the order stored; the
   * time-of-day filter does not apply to them. */
  BBK_RECORDS_STATUS_CAMERA_EVENT = 10
} bbk_record_family_t;

/* One alarm episode. The writer stores times without their milliseconds. */
typedef struct bbk_alarm_t {
  bbk_time_t start;
  bbk_time_t end;
  /* The alarm's text, NUL-terminated; the writer stores it up to the NUL. */
  char text[128];
  uint16_t type; /* the recorder's alarm type code; 1000: a long alarm */
  /* The recorder's classifying values "bj", "ch" and "step", unchanged. */
  uint8_t bj;
  uint8_t ch;
  uint8_t step;
  /* 1: text is UTF-8; 0: text is in the character set of the environment's
   * locale. Cursors convert text stored as UTF-8 to the locale's set, as the
   * legacy reads do, and so always hand out 0. */
  uint8_t text_is_utf8;
  uint8_t reserved[26];
} bbk_alarm_t;

/* The bus samples below carry the values the vehicle bus reports, unscaled
 * and in the bus's own units. */

/* One sample of a transit bus's vehicle bus (key "can"). */
typedef struct bbk_transit_bus_t {
  bbk_time_t time;
  double vehicle_speed;
  double engine_speed;
  double vehicle_total_distance;
  double engine_total_run_time;
  double engine_coolant_temperature;
  double battery_voltage;
  double engine_load;
  double accelerator_pedal;
  double instantaneous_fuel_consumption;
  double fuel_economy;
  double engine_oil_pressure;
  double total_fuel_used;
  double hydraulic_level_low;
  double system_12v;
  double system_24v;
  int64_t odometer;
  int32_t clutch_switch;
  int32_t brake_switch;
  int32_t hand_brake_switch;
  int32_t run_status;
  int32_t crime_alarm;
  int32_t current_gear;
  int32_t fire;
  int32_t front_bike_rack_deployed;
  int32_t front_door_locked;
  int32_t hazard_switch;
  int32_t kneel_raise_status;
  int32_t ramp_interlock;
  int32_t rear_door_locked;
  int32_t stop_request;
  int32_t left_signal;
  int32_t right_signal;
  int32_t seat_belt;
  int32_t wipers;
  int32_t low_brake_air;
  int32_t low_second_air;
  int32_t no_charge_warning;
  int32_t enable_ramp_interlock;
  int32_t headlight;
  int32_t taillight;
  uint8_t reserved[64];
} bbk_transit_bus_t;

/* One sample of a car's vehicle bus (key "hkcan"). */
typedef struct bbk_car_bus_t {
  bbk_time_t time;
  uint32_t gear_position;
  uint32_t speed;
  uint32_t foot_brake;
  uint32_t accelerator;
  uint32_t mileage;
  uint32_t engine_rpm;
  uint32_t fuel_consumption;
  uint32_t brake_pedal;
  uint32_t coolant_temperature;
  uint8_t reserved[44];
} bbk_car_bus_t;

/* One sample of the on-board diagnostics (key "obd"). */
typedef struct bbk_obd_t {
  bbk_time_t time;
  uint32_t engine_rpm;
  uint32_t speed;
  uint32_t trip_distance;  /* "Vehicles_travel" */
  uint32_t total_distance; /* "Gross_vehicle_range" */
  uint32_t fuel_level;     /* "Fuel_charge" */
  uint32_t fuel_consumption;
  uint32_t average_fuel_consumption;
  uint32_t total_fuel_used; /* "Total_burnoff" */
  uint32_t intake_pressure;
  uint32_t oil_pressure;
  uint32_t rail_pressure;           /* "Actual_comm_rail_pressure" */
  uint32_t rail_pressure_target;    /* "Comm_rail_pressure_target_v" */
  uint32_t main_injection_duration; /* "Main_spray_duration" */
  uint32_t injection_duration_1;    /* "Spray_duration_1" */
  double intake_temperature_c;
  double coolant_temperature_c;
  uint8_t hand_brake;
  uint8_t foot_brake;
  uint8_t accelerator;
  uint8_t reserved[37];
} bbk_obd_t;

/* What a personnel record marks. */
typedef enum bbk_personnel_kind_t {
  BBK_PERSONNEL_ENTRY = 0, /* a mark or case entry of a duty */
  BBK_PERSONNEL_LOGIN = 1, /* a duty begins */
  BBK_PERSONNEL_LOGOUT = 2 /* a duty ends */
} bbk_personnel_kind_t;

/* One event of the recorder's duty log. The texts are NUL-terminated. */
typedef struct bbk_personnel_t {
  bbk_time_t time;
  char person_id[16];
  char case_id[16]; /* empty: the entry names no case */
  int32_t kind;     /* a bbk_personnel_kind_t */
  int8_t mark;      /* "mk"; 0: no mark */
  /* The case values "pt", "at", "cat", "ra" and "esec" as the recorder
   * stores them. Cursors hand out a record without a case with case_pt and
   * case_at -1 and the others 0. The writer stores a mark when mark is not
   * 0, and a case when case_id is not empty, case_pt is above 0 or case_at
   * is 0 or above ("pt" only when case_pt is not 0). */
  int8_t case_pt;
  int8_t case_at;   /* 1: the case is flagged */
  uint8_t case_cat; /* 255: unset */
  uint8_t case_ra;  /* 255: unset */
  uint8_t reserved_byte;
  uint16_t case_seconds; /* "esec" */
  uint8_t reserved[52];
} bbk_personnel_t;

/* One sample of a body-worn camera. Validity flags are 0 or 1; a field
 * whose flag is 0 is zero. */
typedef struct bbk_camera_status_t {
  bbk_time_t time;
  uint8_t position_valid; /* latitude, longitude, speed and course */
  uint8_t voltage_valid;
  uint8_t temperature_inside_valid;
  uint8_t temperature_outside_valid;
  uint8_t gsensor_valid;
  uint8_t cspeed_valid;
  uint8_t reserved_flags[2];
  double latitude_deg;
  double longitude_deg;
  double speed_kmh;
  double course_deg; /* heading, 0 to 359, clockwise from north */
  double voltage_v;
  double temperature_inside_c;
  double temperature_outside_c;
  double gsensor_x_g;
  double gsensor_y_g;
  double gsensor_z_g;
  double cspeed_kmh; /* the sample's second speed value (key "cspeed") */
  uint8_t reserved[64];
} bbk_camera_status_t;

/* One event of a body-worn camera. The codes are the camera's, unchanged;
 * the texts are NUL-terminated (the writer stores a text that fills its
 * array whole). */
typedef struct bbk_camera_event_t {
  bbk_time_t time;
  uint32_t category;  /* the event's code (key "ctype"), stored as the
                         signed value of the bits */
  uint16_t main_type; /* key "mtype" */
  uint16_t sub_type;  /* key "stype" */
  uint8_t race;
  uint8_t reserved_byte[7];
  char person_id[32];   /* key "pid" */
  char camera_id[16];   /* the camera's id (key "bwcs") */
  char recorder_id[16]; /* key "mdvrs" */
  char vehicle[16];
  char device_id[32]; /* key "did" */
  char event_key[64]; /* key "ekey" */
  char info[160];     /* key "kinfo" */
  uint8_t reserved[64];
} bbk_camera_event_t;

typedef struct bbk_cursor_t bbk_cursor_t;

/* Opens a cursor over the records of family (a bbk_record_family_t) in
 * file, decompressing the stream that holds them once here:
 *  - status, alarm, the bus families and the status stream's camera
 *    events: the status stream, as bbk_status_cursor_open chooses it;
 *  - personnel: the first stream of kind BBK_STREAM_PERSONNEL, in a file of
 *    more than one stream (the legacy reads ignore it in any other file);
 *  - the camera families: the first stream of kind BBK_STREAM_CAMERA whose
 *    camera id is camera_id, byte for byte. The stream directory names the
 *    cameras of a file (bbk_stream_info_t.camera_id).
 * camera_id is required for the camera families and must be NULL for the
 * others; it is read only during the call. options as for
 * bbk_status_cursor_open. *out is a new cursor owned by the caller, released
 * with bbk_cursor_close. REQUIRES: file stays open until the cursor is
 * closed. Errors: BBK_EINVAL (NULL file or out, an unknown family, camera_id
 * given or missing against the rule above, bad options), BBK_ENOTFOUND (the
 * file has no such stream), BBK_EUNSUPPORTED, BBK_ECORRUPT, BBK_ENOMEM. Any
 * thread. */
BBK_API int bbk_cursor_open(const bbk_file_t* file, int family, const char* camera_id,
                            const bbk_read_options_t* options, bbk_cursor_t** out,
                            bbk_error_t* error);

/* The family a cursor reads; 0 for NULL. Any thread. */
BBK_API int bbk_cursor_family(const bbk_cursor_t* cursor);

/* The next record of the cursor's family, called with the function of that
 * family (bbk_cursor_next_alarm for both alarm families). Each decodes the
 * stream's documents until one yields a record the filter admits and writes
 * it to *out: BBK_OK; a document may yield several records, handed out in
 * order (bbk_cursor_next_camera_event for both camera-event families).
 * BBK_DONE when none is left (and after that on every call),
 * BBK_STOPPED when the stop flag is set (on every later call too). The
 * records, in order, are those the legacy reads return for the same file
 * and ranges: ConvertJsonFileToBBkStructEx for the status stream's families
 * and the personnel, ConvertJsonFileToBwcStruct for the camera families.
 * Errors: BBK_EINVAL (NULL, a function of another family), BBK_ECORRUPT (a
 * malformed document ends the stream; the records before it were handed
 * out), BBK_ENOMEM. One thread at a time per cursor. */
BBK_API int bbk_cursor_next_status(bbk_cursor_t* cursor, bbk_status_t* out, bbk_error_t* error);
BBK_API int bbk_cursor_next_alarm(bbk_cursor_t* cursor, bbk_alarm_t* out, bbk_error_t* error);
BBK_API int bbk_cursor_next_transit_bus(bbk_cursor_t* cursor, bbk_transit_bus_t* out,
                                        bbk_error_t* error);
BBK_API int bbk_cursor_next_car_bus(bbk_cursor_t* cursor, bbk_car_bus_t* out, bbk_error_t* error);
BBK_API int bbk_cursor_next_obd(bbk_cursor_t* cursor, bbk_obd_t* out, bbk_error_t* error);
BBK_API int bbk_cursor_next_personnel(bbk_cursor_t* cursor, bbk_personnel_t* out,
                                      bbk_error_t* error);
BBK_API int bbk_cursor_next_camera_status(bbk_cursor_t* cursor, bbk_camera_status_t* out,
                                          bbk_error_t* error);
BBK_API int bbk_cursor_next_camera_event(bbk_cursor_t* cursor, bbk_camera_event_t* out,
                                         bbk_error_t* error);

/* Releases a cursor and the decompressed stream it holds; NULL is allowed. */
BBK_API void bbk_cursor_close(bbk_cursor_t* cursor);

/* ---- Several families in one pass -------------------------------------- */

/* The bit of a family in a set of families: BBK_FAMILY_BIT(BBK_RECORDS_STATUS)
 * | BBK_FAMILY_BIT(BBK_RECORDS_ALARM) names those two. */
#define BBK_FAMILY_BIT(family) (1u << (unsigned)(family))

/* The families of the status stream (status, alarm, the bus families and the
 * status stream's camera events) and of a camera's stream. */
#define BBK_STATUS_STREAM_FAMILIES                                                 \
  (BBK_FAMILY_BIT(BBK_RECORDS_STATUS) | BBK_FAMILY_BIT(BBK_RECORDS_ALARM) |        \
   BBK_FAMILY_BIT(BBK_RECORDS_TRANSIT_BUS) | BBK_FAMILY_BIT(BBK_RECORDS_CAR_BUS) | \
   BBK_FAMILY_BIT(BBK_RECORDS_OBD) | BBK_FAMILY_BIT(BBK_RECORDS_STATUS_CAMERA_EVENT))
#define BBK_CAMERA_STREAM_FAMILIES                                                        \
  (BBK_FAMILY_BIT(BBK_RECORDS_CAMERA_STATUS) | BBK_FAMILY_BIT(BBK_RECORDS_CAMERA_EVENT) | \
   BBK_FAMILY_BIT(BBK_RECORDS_CAMERA_ALARM))

/* A record of any family, as bbk_cursor_next_record hands it out: family
 * (a bbk_record_family_t) names the member of `as` that holds it. The
 * records keep their sizes (they grow into their reserved bytes), so this
 * one keeps its own. */
typedef struct bbk_record_t {
  int family;
  uint8_t reserved_header[4];
  union {
    bbk_status_t status;
    bbk_alarm_t alarm; /* both alarm families */
    bbk_transit_bus_t transit_bus;
    bbk_car_bus_t car_bus;
    bbk_obd_t obd;
    bbk_personnel_t personnel;
    bbk_camera_status_t camera_status;
    bbk_camera_event_t camera_event; /* both camera-event families */
  } as;
} bbk_record_t;

/* Opens a cursor over the records of several families of one stream, each of
 * the stream's documents decompressed and decoded once for all of them
 * (opening a cursor per family decodes the stream once per family).
 * families is a set of BBK_FAMILY_BIT()s within BBK_STATUS_STREAM_FAMILIES,
 * within BBK_CAMERA_STREAM_FAMILIES (camera_id then names the camera, as for
 * bbk_cursor_open), or the personnel family alone; camera_id must be NULL
 * for the others. The stream, options and errors are those of
 * bbk_cursor_open; BBK_EINVAL also for an empty set, an unknown family or
 * families of more than one stream. *out is a new cursor owned by the
 * caller, released with bbk_cursor_close; bbk_cursor_family gives 0 for it
 * when it reads more than one family, and its records come only through
 * bbk_cursor_next_record. REQUIRES: file stays open until the cursor is
 * closed. Any thread. Since 1.3 (BBKCONV_1.3), as bbk_cursor_next_record. */
BBK_API int bbk_cursor_open_families(const bbk_file_t* file, unsigned families,
                                     const char* camera_id, const bbk_read_options_t* options,
                                     bbk_cursor_t** out, bbk_error_t* error);

/* The next record of any family the cursor reads (a cursor of
 * bbk_cursor_open too), written to *out with its family; the codes are
 * those of bbk_cursor_next_status. The records of one document come out by
 * family, in the order status, camera status, alarms, transit bus, car bus,
 * OBD, personnel, camera events; the records of each family come in the
 * order its own cursor hands them out, so a host that keeps each family
 * apart gets exactly what one cursor per family gives. Errors: BBK_EINVAL
 * (NULL), BBK_ECORRUPT, BBK_ENOMEM. One thread at a time per cursor. */
BBK_API int bbk_cursor_next_record(bbk_cursor_t* cursor, bbk_record_t* out, bbk_error_t* error);

/* ---- Validation ------------------------------------------------------- */

/* A validation report: every problem found in one file, in the order of the
 * file's bytes as the checks meet them (header, directory, then each stream
 * in directory order). */
typedef struct bbk_report_t bbk_report_t;

/* The part of a file a problem lies in. The numbers are frozen. */
typedef enum bbk_area_t {
  BBK_AREA_CONTAINER = 1, /* header text, padding, separator, the file's length */
  BBK_AREA_DIRECTORY = 2, /* a stream's entry: "flow", or a 1.0.0 header's sizes */
  BBK_AREA_GZIP = 3,      /* a stream's stored gzip member */
  BBK_AREA_DOCUMENT = 4,  /* the BSON a stream decodes to */
  BBK_AREA_RECORD = 5     /* a record of the stream's record array */
} bbk_area_t;

/* What a problem is; the hundreds give its area. The numbers are frozen.
 * Where file_offset points is said per area and code. */
typedef enum bbk_problem_code_t {
  /* Container. */
  BBK_PROBLEM_FILE_TOO_LARGE = 100,      /* above 2^31 - 1 bytes; offset 2^31 - 1 */
  BBK_PROBLEM_HEADER_NOT_JSON = 101,     /* at the first byte the JSON reader refuses */
  BBK_PROBLEM_HEADER_NOT_ENDED = 102,    /* no NUL ends the header text; at the file's end */
  BBK_PROBLEM_PADDING_NOT_NUL = 103,     /* a byte between the header text and the first
                                            stream is not NUL; at that byte */
  BBK_PROBLEM_STREAM_PAST_END = 104,     /* a stream's declared bytes pass the end of the
                                            file (a truncated file); at the file's end,
                                            its size */
  BBK_PROBLEM_BYTES_AFTER_STREAMS = 105, /* at the end of the last stream */
  /* Directory: at the entry's "{" in the header text; for a 1.0.0 file, whose
   * header is its only entry, at the header's "{". */
  BBK_PROBLEM_STORAGE_TYPE = 200,   /* "ziptype" missing, not an integer, not 0 to 6,
                                       or not that of the first entry */
  BBK_PROBLEM_ENTRY_SIZES = 201,    /* "assize" and "bsize" both 0, or one negative */
  BBK_PROBLEM_ENTRY_POSITION = 202, /* "spos" in the header, or not where the stream
                                       before ends; or "epos" not "spos" + "assize" */
  BBK_PROBLEM_ENTRY_IGNORED = 203,  /* readers stop before this entry: one before it
                                       has no "ziptype", or it is past the 20th */
  BBK_PROBLEM_DECODED_SIZE = 204,   /* "bsize" is not the size the member decodes to,
                                       or larger than any stream document */
  /* Gzip: at the stored byte where the member goes wrong. For the base64
   * storage types (3 and 6), at the stream's first stored byte. */
  BBK_PROBLEM_GZIP_HEADER = 300,    /* at the header byte that is wrong */
  BBK_PROBLEM_GZIP_DATA = 301,      /* at the last byte the decompressor took when it
                                       failed */
  BBK_PROBLEM_GZIP_CUT_SHORT = 302, /* the stored bytes end inside the member; at
                                       their end */
  BBK_PROBLEM_GZIP_CHECKSUM = 303,  /* at the trailer's CRC-32 */
  BBK_PROBLEM_GZIP_LENGTH = 304,    /* at the trailer's length word */
  BBK_PROBLEM_GZIP_TRAILING = 305,  /* stored bytes after the member; at the first */
  /* Document: decoded_offset is the offset in the decoded stream; file_offset
   * is spos + decoded_offset for storage type 4 and -1 for the compressed
   * types, whose bytes have no place in the file. */
  BBK_PROBLEM_DOCUMENT_SIZE = 400,     /* too short for a document, or its size word is
                                          not 5 to the stream's length; at 0 */
  BBK_PROBLEM_DOCUMENT_END = 401,      /* the document's last byte is not NUL; at it */
  BBK_PROBLEM_DOCUMENT_NESTING = 402,  /* nested deeper than 100 levels; at the first
                                          container past the limit */
  BBK_PROBLEM_DOCUMENT_ELEMENT = 403,  /* a malformed element; at the byte of it that
                                          BSON validation names (for an unknown type,
                                          the value after the element's name) */
  BBK_PROBLEM_DOCUMENT_TRAILING = 404, /* decoded bytes after the document; at the first */
  /* Record: offsets as for the document; record_index names the record. */
  BBK_PROBLEM_RECORDS_MISSING = 500,     /* no record array ("pinfo" in a personnel
                                            stream, else "bson"); at 0 */
  BBK_PROBLEM_RECORDS_NOT_ARRAY = 501,   /* the record array's element is no array */
  BBK_PROBLEM_RECORD_NOT_DOCUMENT = 502, /* an element of the array is no document; at
                                            the element, as for BBK_PROBLEM_RECORD_TIME */
  BBK_PROBLEM_RECORD_TIME = 503          /* a status or camera record whose "gpstime" is
                                            missing or empty (readers skip the record) or
                                            not a time text (readers give it time 0); at
                                            the record's element in the array */
} bbk_problem_code_t;

/* One problem. The message is owned by the report and valid until
 * bbk_report_free. */
typedef struct bbk_problem_t {
  int32_t area;           /* a bbk_area_t */
  int32_t code;           /* a bbk_problem_code_t */
  int32_t stream_index;   /* the stream (directory entry) concerned, or -1 */
  int32_t record_index;   /* the record's index in the record array, or -1 */
  int64_t file_offset;    /* byte offset in the file, or -1 */
  int64_t decoded_offset; /* byte offset in the decoded stream, or -1 */
  const char* message;    /* NUL-terminated English text, never NULL */
  int64_t reserved[4];
} bbk_problem_t;

/* The default, and the largest useful, problem limit. */
#define BBK_VALIDATE_DEFAULT_MAX_PROBLEMS 1000

typedef struct bbk_validate_options_t {
  size_t struct_size; /* sizeof(bbk_validate_options_t); set by BBK_VALIDATE_OPTIONS_INIT */
  /* Checking ends once this many problems are listed (see
   * bbk_report_truncated); 0 means BBK_VALIDATE_DEFAULT_MAX_PROBLEMS. */
  size_t max_problems;
  /* When not NULL: a host byte read before each stream and each record;
   * once it is not zero, checking ends with BBK_STOPPED. It may be set from
   * another thread and must stay valid until the call returns. */
  const volatile uint8_t* stop_flag;
  /* Called after the header and after each stream with the fraction of the
   * file's bytes checked, 0 < fraction <= 1.0, the last time with 1.0 (unless
   * stopped). Runs on the calling thread. May be NULL. */
  bbk_progress_fn progress;
  void* progress_user; /* handed to progress unchanged */
  const void* reserved[4];
} bbk_validate_options_t;

/* clang-format off */
#define BBK_VALIDATE_OPTIONS_INIT \
  {sizeof(bbk_validate_options_t), BBK_VALIDATE_DEFAULT_MAX_PROBLEMS, NULL, NULL, NULL, {NULL}}
/* clang-format on */

/* Checks the file at path whole, and lists every problem found: the header
 * and directory, where each stream lies, each stored gzip member to its
 * trailer, the BSON each stream of storage type 4 to 6 decodes to, and its
 * records. Checking goes on after a problem wherever the rest can still be
 * checked: other entries and streams, and later records where the array's
 * framing holds. A damaged file is a success: BBK_OK, with *out a new report
 * owned by the caller and released with bbk_report_free; a file without
 * problems gives a report of 0 problems. BBK_STOPPED, with *out the report
 * of the problems found so far, when the stop flag ended the checks.
 * options may be NULL (the defaults). Errors: BBK_EINVAL (NULL path or out,
 * options->struct_size too small), BBK_EIO (the file cannot be opened or
 * read), BBK_ENOMEM. The container routines below also emit their legacy
 * debug-output lines. Any thread. */
BBK_API int bbk_validate_file(const char* path, const bbk_validate_options_t* options,
                              bbk_report_t** out, bbk_error_t* error);

/* As bbk_validate_file over size bytes of a file image in memory, which the
 * host keeps unchanged until the call returns; size 0 is an empty file.
 * Errors: BBK_EINVAL (NULL bytes or out, size above 2^31 - 1,
 * options->struct_size too small), BBK_ENOMEM. Any thread. */
BBK_API int bbk_validate_image(const void* bytes, size_t size,
                               const bbk_validate_options_t* options, bbk_report_t** out,
                               bbk_error_t* error);

/* The number of problems in report; 0 for NULL. Any thread. */
BBK_API size_t bbk_report_count(const bbk_report_t* report);

/* Fills *out with problem index, 0 <= index < bbk_report_count(report).
 * Errors: BBK_EINVAL (NULL, index out of range). Any thread. */
BBK_API int bbk_report_problem(const bbk_report_t* report, size_t index, bbk_problem_t* out,
                               bbk_error_t* error);

/* 1 when the problem limit ended the checks, so that the file may hold
 * problems the report does not list; else 0 (also for NULL). Any thread. */
BBK_API int bbk_report_truncated(const bbk_report_t* report);

/* Releases a report and its messages; NULL is allowed.
 * REQUIRES: no other thread is using it. */
BBK_API void bbk_report_free(bbk_report_t* report);

/* ---- Salvage ---------------------------------------------------------- */

/* The slots of the per-family counts of bbk_salvage_summary_t: one per
 * bbk_record_family_t, indexed by its number; slot 0 is unused. */
#define BBK_SALVAGE_FAMILY_SLOTS 10
/* A count of records lost that cannot be known: a stream's damaged part
 * may have held any number of them. */
#define BBK_SALVAGE_UNKNOWN (-1)

typedef struct bbk_salvage_options_t {
  size_t struct_size; /* sizeof(bbk_salvage_options_t); set by BBK_SALVAGE_OPTIONS_INIT */
  /* The level of the streams rebuilt from what a damaged stream still
   * holds: -1 (zlib's default, BBK_COMPRESSION_DEFAULT) or 0 to 9. */
  int32_t compression_level;
  int32_t reserved_int;    /* 0 */
  const void* reserved[4]; /* NULL */
} bbk_salvage_options_t;

/* clang-format off */
#define BBK_SALVAGE_OPTIONS_INIT {sizeof(bbk_salvage_options_t), -1, 0, {NULL}}
/* clang-format on */

/* What bbk_salvage_file saved. The counts are those of the cursors
 * (bbk_cursor_open) on the file written, summed over its cameras for the
 * camera families. */
typedef struct bbk_salvage_summary_t {
  int64_t records_saved[BBK_SALVAGE_FAMILY_SLOTS];
  /* 0 when every stream that carries the family was intact, else
   * BBK_SALVAGE_UNKNOWN. */
  int64_t records_lost[BBK_SALVAGE_FAMILY_SLOTS];
  int32_t stream_count;         /* streams the damaged file's directory names */
  int32_t streams_saved;        /* streams the file written holds */
  int32_t damaged_stream_count; /* streams that were not intact */
  /* Bit i set: stream i of the damaged file's directory was not intact. */
  uint32_t damaged_streams;
  int64_t reserved[8];
} bbk_salvage_summary_t;

/* Reads what can still be read from the black-box file at input, perhaps
 * damaged or truncated, and writes it as a new, valid file at output, with
 * the damaged file's header texts and version. A stream that is intact (its
 * stored bytes are in the file, its member decodes whole to its "bsize",
 * and that is one whole, sound document) is copied byte for byte. Of any
 * other stream the bytes are decoded as far as they can be, and its
 * document is rebuilt from its elements up to the first that is cut short
 * or malformed, its record array ("bson", "pinfo" in a personnel stream)
 * from the record documents up to the first that is not whole and sound;
 * that stream is written when it keeps a record, and is dropped otherwise.
 * Records are kept unchanged, so a stream whose checksum alone is wrong
 * keeps records as its bytes hold them. The output is written as
 * bbk_writer_finish writes, in one step; it may be the input. options may
 * be NULL (the defaults); summary may be NULL, else it is filled on
 * success. Errors: BBK_EINVAL (NULL input or output, options->struct_size
 * too small, a level outside -1 to 9), BBK_EIO (input cannot be read,
 * output cannot be written), BBK_EFORMAT (the header cannot be read at
 * all: no NUL ends it, it is no JSON, or it has no storage type),
 * BBK_EUNSUPPORTED (a storage type other than 4 and 5), BBK_ECORRUPT (no
 * stream could be saved; nothing is written), BBK_ENOMEM. The container
 * routines below also emit their legacy debug-output lines. Any thread;
 * not two calls on one output at once. */
BBK_API int bbk_salvage_file(const char* input, const char* output,
                             const bbk_salvage_options_t* options, bbk_salvage_summary_t* summary,
                             bbk_error_t* error);

/* ---- Writing ---------------------------------------------------------- */

/* A writer collects the records of one file and writes it whole at
 * bbk_writer_finish: a file holds each stream as one compressed document.
 * Status records are encoded into the status stream's document as they are
 * added, so the writer holds their encoded documents rather than the
 * records; the records of the other families are kept until the end. The file
 * written is, byte for byte, the one the legacy ConvertBBKStructToBsonFile_BWC
 * writes for the same header and records into a path where no file exists:
 * version 1.0.2 with personnel records, else 1.1.0; a status stream whose
 * first status document carries every alarm record, camera event, OBD
 * record and car-bus records (or, without car-bus records, transit-bus
 * records); then, with personnel records, a personnel stream. Unlike the
 * legacy writer, it replaces a file that exists instead of merging into it.
 * A bbk_writer_t belongs to one thread at a time; it may move between
 * threads between calls. */

/* zlib's default level (6), the level of every legacy writer. */
#define BBK_COMPRESSION_DEFAULT (-1)

/* The encoders of the gzip members written. Every one writes standard
 * members that any gzip reader decodes; they differ in bytes and speed. */
/* zlib: the bytes of the legacy writers. */
#define BBK_COMPRESSOR_ZLIB 0
/* A faster single-threaded encoder, with a ratio at least zlib's at the
 * default level; levels 0 to 9 are its own. */
#define BBK_COMPRESSOR_FAST 1
/* zlib on several threads, each compressing a 256 KiB block primed with
 * the 32 KiB before it, joined into one member: a ratio within a fraction
 * of a percent of zlib's. The threads are the call's own; see
 * bbk_writer_set_threads. */
#define BBK_COMPRESSOR_PARALLEL 2
/* The most threads bbk_writer_set_threads takes. */
#define BBK_MAX_THREADS 256

typedef struct bbk_write_options_t {
  size_t struct_size;        /* sizeof(bbk_write_options_t); set by BBK_WRITE_OPTIONS_INIT */
  int32_t compression_level; /* BBK_COMPRESSION_DEFAULT, or 0 (stored) to 9 (smallest) */
  int32_t compressor;        /* BBK_COMPRESSOR_ZLIB, _FAST or _PARALLEL */
  const void* reserved[4];   /* NULL */
} bbk_write_options_t;

/* clang-format off */
#define BBK_WRITE_OPTIONS_INIT {sizeof(bbk_write_options_t), BBK_COMPRESSION_DEFAULT, 0, {NULL}}
/* clang-format on */

/* The header texts of a file to write: NUL-terminated byte strings, stored
 * unchanged; NULL is empty. Each has a limit in bytes (without the NUL). */
typedef struct bbk_write_header_t {
  const char* date;           /* the day's date text; NULL writes "2015-07-09 08:08:08" */
  const char* terminal_id;    /* the recorder's id, at most 23 bytes */
  const char* device_cmp;     /* at most 23 bytes */
  const char* device_lce;     /* at most 15 bytes */
  const char* device_dbv;     /* at most 39 bytes */
  const char* device_dmcu;    /* at most 39 bytes */
  const char* input_names[9]; /* inputs 1 to 9, at most 15 bytes each */
  const void* reserved[4];    /* NULL */
} bbk_write_header_t;

typedef struct bbk_writer_t bbk_writer_t;

/* Opens a writer of the file at path; nothing is written before
 * bbk_writer_finish. options may be NULL (BBK_WRITE_OPTIONS_INIT); it is
 * copied. *out is a new writer owned by the caller, released with
 * bbk_writer_close. Errors: BBK_EINVAL (NULL path or out,
 * options->struct_size too small, a compression level outside -1 to 9, a
 * compressor other than the BBK_COMPRESSOR_* values), BBK_ENOMEM. Any
 * thread. */
BBK_API int bbk_writer_open(const char* path, const bbk_write_options_t* options,
                            bbk_writer_t** out, bbk_error_t* error);

/* Copies the header texts; a later call replaces them all. Until set, every
 * text is empty and the date is the default. Errors: BBK_EINVAL (NULL, a
 * text over its limit, or after bbk_writer_finish), BBK_ENOMEM. */
BBK_API int bbk_writer_set_header(bbk_writer_t* writer, const bbk_write_header_t* header,
                                  bbk_error_t* error);

/* Each bbk_writer_add_* copies one record into the writer; records keep the
 * order in which they are added. A status record whose year is 0 is not
 * written. Status records: speed_kmh and course_deg are stored as whole
 * numbers (rounded, 0 to 65535), the g-sensor, voltage and temperatures in
 * single precision; in the recorder layout, when cspeed_from_bus is 1 the
 * file's readers take cspeed_kmh as miles per hour and it is stored times
 * 1.6093, as the legacy writer stores it. The bus fields are stored only
 * when bus_valid is not 0.
 * A camera event names its camera in camera_id; it goes into the status
 * stream with the others (the camera cursors read cameras' own streams, so
 * they do not hand it back). A record as a cursor hands it out may be added
 * unchanged. Errors: BBK_EINVAL (NULL, after bbk_writer_finish, or a
 * family other than status on a status layout), BBK_ENOMEM (for a status
 * record: once the stream document's storage has been refused, also for
 * every later one). One thread at a time per writer. */
BBK_API int bbk_writer_add_status(bbk_writer_t* writer, const bbk_status_t* record,
                                  bbk_error_t* error);
BBK_API int bbk_writer_add_alarm(bbk_writer_t* writer, const bbk_alarm_t* record,
                                 bbk_error_t* error);
BBK_API int bbk_writer_add_transit(bbk_writer_t* writer, const bbk_transit_bus_t* record,
                                   bbk_error_t* error);
BBK_API int bbk_writer_add_car(bbk_writer_t* writer, const bbk_car_bus_t* record,
                               bbk_error_t* error);
BBK_API int bbk_writer_add_obd(bbk_writer_t* writer, const bbk_obd_t* record, bbk_error_t* error);
BBK_API int bbk_writer_add_personnel(bbk_writer_t* writer, const bbk_personnel_t* record,
                                     bbk_error_t* error);
BBK_API int bbk_writer_add_camera_event(bbk_writer_t* writer, const bbk_camera_event_t* record,
                                        bbk_error_t* error);

/* Sets the threads bbk_writer_finish compresses on with
 * BBK_COMPRESSOR_PARALLEL: 1 to BBK_MAX_THREADS, or 0 (the default) for
 * the machine's cores, at most 8; no more are used than a stream has
 * 256 KiB blocks. The threads are started and joined within
 * bbk_writer_finish; a thread that cannot be started leaves its work to
 * the others, the calling thread among them. The other compressors ignore
 * it. bbk_file_replace_stream and bbk_merge_files use the default. Since
 * 1.2 (BBKCONV_1.2). Errors: BBK_EINVAL (NULL, threads outside 0 to
 * BBK_MAX_THREADS, after bbk_writer_finish). */
BBK_API int bbk_writer_set_threads(bbk_writer_t* writer, int32_t threads, bbk_error_t* error);

/* The layouts of the file a writer writes (bbk_writer_set_layout). */
/* Every family, as described above: the default. */
#define BBK_LAYOUT_RECORDER 0
/* Status records alone, in the one status stream of a version 1.0.2 file;
 * each status document carries its alarm bits and inputs as an "alarm"
 * object: the file of the legacy ConvertBBKStructToBsonFile given header
 * texts and a date. */
#define BBK_LAYOUT_STATUS_ALARM_OBJECT 1
/* As BBK_LAYOUT_STATUS_ALARM_OBJECT, each status document carrying instead
 * the "alarms" entries derived from its alarm bits and inputs: the file of
 * the legacy ConvertBBKStructToBsonFileEx1 without personnel records. */
#define BBK_LAYOUT_STATUS_ALARM_ARRAYS 2

/* Chooses the layout of the file bbk_writer_finish writes. The two status
 * layouts write no vehicle-bus group and store "cspeed" as given; a writer
 * of one takes status records only (adding a record of another family
 * fails with BBK_EINVAL). Since 1.4 (BBKCONV_1.4). Errors: BBK_EINVAL
 * (NULL, a layout other than the BBK_LAYOUT_* values, after a record was
 * added or after bbk_writer_finish). */
BBK_API int bbk_writer_set_layout(bbk_writer_t* writer, int32_t layout, bbk_error_t* error);

/* Encodes and compresses every stream, then puts the new file at the path
 * in one step: the new version is written beside the target and renamed
 * over it once stored, so readers see the former file or the new one,
 * never a mix, and on any failure the file at the path is as it was. Two
 * targets are written in place instead, from their start: a device or pipe
 * (such as /dev/full), and a file in a directory the process cannot write;
 * a failure there leaves what was not yet overwritten. A writer finishes once;
 * its records are released afterwards, whatever the outcome. Errors:
 * BBK_EINVAL (NULL, already finished), BBK_EIO (the file cannot be created
 * or stored; the message names the path and the system's reason),
 * BBK_ENOMEM, BBK_EINVAL also when a stream would exceed the largest
 * document readers accept, BBK_EINTERNAL (the compressor failed). */
BBK_API int bbk_writer_finish(bbk_writer_t* writer, bbk_error_t* error);

/* Releases a writer and its records; NULL is allowed. Without
 * bbk_writer_finish nothing is written. */
BBK_API void bbk_writer_close(bbk_writer_t* writer);

/* Puts a stream into the existing black-box file at path, as the legacy
 * full writers do with a file that exists: the stream of the same kind and
 * camera id is replaced when the new document is larger, and kept (BBK_OK,
 * the file unchanged) when it is not; without such a stream the new one is
 * appended. bytes holds one whole BSON document of size bytes (its size
 * word equals size), stored as the file's storage type states (compressed
 * with options for the gzip types); the caller keeps the bytes. kind is
 * BBK_STREAM_STATUS, BBK_STREAM_PERSONNEL or BBK_STREAM_CAMERA; camera_id
 * (NULL: empty) must be empty for the first two and not empty for
 * BBK_STREAM_CAMERA. options may be NULL. The new version replaces the file
 * in one step; on failure the file is as it was. Errors: BBK_EINVAL (NULL
 * path or bytes, size not that of the document, a kind or camera id as
 * above, bad options), BBK_EIO (cannot be read or replaced), BBK_EFORMAT
 * (not a black-box file), BBK_EUNSUPPORTED (version 1.0.0, which has no
 * stream directory, a storage type other than 4 and 5, or 20 streams
 * already), BBK_ENOMEM. Any thread; not two calls on one path at once. */
BBK_API int bbk_file_replace_stream(const char* path, int32_t kind, const char* camera_id,
                                    const void* bytes, size_t size,
                                    const bbk_write_options_t* options, bbk_error_t* error);

/* Merges the status and alarm records of count files of one recorder's day
 * (inputs[0] the base file) and writes them, with the base file's header
 * texts and date, as a writer given those records would (see above):
 * records of the same second count as duplicates and the earlier input's
 * record stays. The output holds no personnel, camera, OBD or bus records.
 * Every input must be readable, carry the base file's terminal id and
 * status records, and begin on the base file's first day; the first that
 * does not fails the call with the message "input <index> (<path>):
 * <reason>", and nothing is written. Inputs whose status records are in
 * time order, as recorders write them, are read a document at a time and
 * merged as they are read, so that the merge holds the inputs' files, the
 * merged stream document and its alarm records rather than every input's
 * records; other inputs are read whole. The inputs are read before the
 * output is written, so the output may be one of them; it is replaced in
 * one step, as by bbk_writer_finish. options may be NULL. Errors: BBK_EINVAL (NULL
 * inputs, output or input path, count 0, bad options, an input of another
 * terminal or day or without status records), BBK_EIO (an input cannot be
 * read, the output cannot be written), BBK_EFORMAT (an input is not a
 * black-box file), BBK_ECORRUPT (an input has no status stream, or one of
 * its streams cannot be decoded), BBK_EUNSUPPORTED (an input's storage
 * holds no BSON), BBK_ENOMEM. Any thread. */
BBK_API int bbk_merge_files(const char* const* inputs, size_t count, const char* output,
                            const bbk_write_options_t* options, bbk_error_t* error);

#ifdef __cplusplus
}
#endif

#endif /* BBKCONV_BBK_H_ */
