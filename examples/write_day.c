/* A small C host of the writer: writes an hour of status samples (one every
 * ten seconds), an alarm and a login and logout, through a bbk_writer_t.
 *
 *   write_day OUTPUT
 */
#include <bbkconv/bbk.h>

#include <stdio.h>
#include <string.h>

/* The step has to divide 3600 evenly for the samples to fill the hour: 3600 / 10 gives 360
   samples, the last at second 3590. */
#define SAMPLE_EVERY_S 10
#define SAMPLES (3600 / SAMPLE_EVERY_S)

/* Counts from 08:00:00, so second 3590 becomes 08:59:50. Hours do not roll over into the next day:
   second must stay below 57600, where the hour would reach 24. */
static bbk_time_t AtSecond(int second) {
  bbk_time_t t;
  memset(&t, 0, sizeof(t));
  t.year = 2026;
  t.month = 12;
  t.day = 22;
  t.hour = (uint16_t)(8 + second / 3600);
  t.minute = (uint16_t)(second / 60 % 60);
  t.second = (uint16_t)(second % 60);
  return t;
}

/* The loop condition stops at the first sample that is refused, and that code is returned. */
static int AddSamples(bbk_writer_t* writer, bbk_error_t* error) {
  int i, code = BBK_OK;
  for (i = 0; i < SAMPLES && code == BBK_OK; ++i) {
    bbk_status_t s;
    /* Clears the whole record first, so that fields not set below are zero rather than leftover
       stack contents. */
    memset(&s, 0, sizeof(s));
    s.time = AtSecond(i * SAMPLE_EVERY_S);
    s.position_valid = 1;
    s.latitude_deg = 22.5431 + i * 0.0001;
    s.longitude_deg = 114.0579;
    /* Climbs from 30 to 49 and drops back every 20 samples, which is every 200 seconds. */
    s.speed_kmh = 30 + i % 20;
    s.course_deg = 90;
    s.voltage_valid = 1;
    s.voltage_v = 12.5;
    code = bbk_writer_add_status(writer, &s, error);
  }
  return code;
}

/* Adds one alarm from 08:10:00 to 08:11:00, then a login and a logout. Once a call fails, the
   later ones are skipped and its code is returned. */
static int AddEvents(bbk_writer_t* writer, bbk_error_t* error) {
  bbk_alarm_t alarm;
  bbk_personnel_t person;
  int code;
  memset(&alarm, 0, sizeof(alarm));
  alarm.start = AtSecond(600);
  alarm.end = AtSecond(660);
  alarm.type = 3;
  alarm.text_is_utf8 = 1;
  strcpy(alarm.text, "speed above limit");
  code = bbk_writer_add_alarm(writer, &alarm, error);
  memset(&person, 0, sizeof(person));
  strcpy(person.person_id, "P7");
  person.case_at = -1;
  person.kind = BBK_PERSONNEL_LOGIN;
  person.time = AtSecond(0);
  if (code == BBK_OK) code = bbk_writer_add_personnel(writer, &person, error);
  /* The same struct serves for the logout, so the person_id and case_at set for the login carry
     over. */
  person.kind = BBK_PERSONNEL_LOGOUT;
  person.time = AtSecond(3590);
  if (code == BBK_OK) code = bbk_writer_add_personnel(writer, &person, error);
  return code;
}

int main(int argc, char** argv) {
  bbk_write_options_t options = BBK_WRITE_OPTIONS_INIT;
  bbk_write_header_t header;
  bbk_writer_t* writer = NULL;
  bbk_error_t error;
  int code;
  if (argc != 2) {
    fprintf(stderr, "usage: write_day OUTPUT\n");
    return 2;
  }
  memset(&header, 0, sizeof(header));
  header.date = "2026-12-22 08:00:00";
  header.terminal_id = "UNIT0042";
  header.input_names[0] = "door";
  code = bbk_writer_open(argv[1], &options, &writer, &error);
  /* The steps depend on this order: the header is set before any record is added, and the finish
     is reached only if every add succeeded. */
  if (code == BBK_OK) code = bbk_writer_set_header(writer, &header, &error);
  if (code == BBK_OK) code = AddSamples(writer, &error);
  if (code == BBK_OK) code = AddEvents(writer, &error);
  if (code == BBK_OK) code = bbk_writer_finish(writer, &error);
  /* Runs after success and failure alike, so the writer is released on both paths. */
  bbk_writer_close(writer);
  if (code != BBK_OK) {
    fprintf(stderr, "%s: %s\n", bbk_code_string(code), error.message);
    return 1;
  }
  printf("wrote %d status records to %s\n", SAMPLES, argv[1]);
  return 0;
}
