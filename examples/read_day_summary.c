/* A small C host: opens a day file through the C interface and prints its
 * streams, the number of status records, the first and last sample time and
 * the highest speed.
 *
 *   read_day_summary FILE
 */
#include <bbkconv/bbk.h>

#include <stdio.h>

static void PrintTime(const char* label, const bbk_time_t* t) {
  printf("%s %04u-%02u-%02u %02u:%02u:%02u\n", label, (unsigned)t->year, (unsigned)t->month,
         (unsigned)t->day, (unsigned)t->hour, (unsigned)t->minute, (unsigned)t->second);
}

/* Reads the header first because its stream_count bounds the loop. The first failing call ends the
   listing and its code goes back to main, which prints the message. */
static int PrintStreams(const bbk_file_t* file, bbk_error_t* error) {
  bbk_header_t header;
  int32_t i;
  int code = bbk_file_header(file, &header, error);
  if (code != BBK_OK) return code;
  printf("version %s, terminal %s, %d stream(s)\n", header.format_version, header.terminal_id,
         (int)header.stream_count);
  for (i = 0; i < header.stream_count; ++i) {
    bbk_stream_info_t info;
    code = bbk_file_stream_info(file, i, &info, error);
    if (code != BBK_OK) return code;
    printf("stream %d: kind %d, offset %lld, %lld bytes stored, %lld decoded\n", (int)i,
           (int)info.kind, (long long)info.file_offset, (long long)info.stored_size,
           (long long)info.decoded_size);
  }
  return BBK_OK;
}

/* Walks the records once through a cursor and keeps only the first, the last and the highest
   speed, so no list of records is held here. */
static int PrintRecords(const bbk_file_t* file, bbk_error_t* error) {
  bbk_status_cursor_t* cursor = NULL;
  bbk_status_t record, first, last;
  long count = 0;
  double max_speed_kmh = 0.0;
  int code = bbk_status_cursor_open(file, NULL, &cursor, error);
  if (code != BBK_OK) return code;
  /* Any code but BBK_OK ends the loop: BBK_DONE is the normal end, anything else a failure. The
     two are told apart after the cursor is closed. */
  while ((code = bbk_status_cursor_next(cursor, &record, error)) == BBK_OK) {
    if (count == 0) first = record;
    last = record;
    if (record.speed_kmh > max_speed_kmh) max_speed_kmh = record.speed_kmh;
    ++count;
  }
  /* Closed before code is examined, so that the failing path releases the cursor too. */
  bbk_status_cursor_close(cursor);
  if (code != BBK_DONE) return code;
  printf("%ld status records\n", count);
  /* first and last get a value only when a record arrives, so they must not be read while count is
     0. */
  if (count > 0) {
    PrintTime("first", &first.time);
    PrintTime("last ", &last.time);
    printf("max speed %.0f km/h\n", max_speed_kmh);
  }
  return BBK_OK;
}

int main(int argc, char** argv) {
  bbk_file_t* file = NULL;
  bbk_error_t error;
  int code;
  if (argc != 2) {
    fprintf(stderr, "usage: read_day_summary FILE\n");
    return 2;
  }
  code = bbk_file_open(argv[1], &file, &error);
  /* Each step runs only while code is BBK_OK, so the first failure is the one reported; the close
     below runs either way. */
  if (code == BBK_OK) code = PrintStreams(file, &error);
  if (code == BBK_OK) code = PrintRecords(file, &error);
  bbk_file_close(file);
  if (code != BBK_OK) {
    fprintf(stderr, "%s: %s\n", bbk_code_string(code), error.message);
    return 1;
  }
  return 0;
}
