// AlarmRecord: one alarm episode with its start, end, type code and text.
// 176 bytes at natural alignment; the layout is frozen host interface.

#ifndef BBKCONV_ALARM_RECORD_H_
#define BBKCONV_ALARM_RECORD_H_

#include <cstddef>
#include <cstdint>

#include "bbkconv/system_time.h"

struct AlarmRecord {
  SYSTEMTIME from;  // start of the alarm
  SYSTEMTIME to;    // end of the alarm
  // Alarm text, NUL-terminated inside its slot, in the encoding utf8 names.
  char ainfo[128];
  uint16_t type;  // alarm type code
  uint8_t bj;
  uint8_t ch;
  uint8_t step;
  uint8_t reserved165[10];
  // 1: ainfo is UTF-8; any other value: ainfo is in the system's code page.
  uint8_t utf8;
};
static_assert(sizeof(AlarmRecord) == 176, "AlarmRecord is a 176-byte host layout");
static_assert(offsetof(AlarmRecord, from) == 0);
static_assert(offsetof(AlarmRecord, to) == 16);
static_assert(offsetof(AlarmRecord, ainfo) == 32);
static_assert(offsetof(AlarmRecord, type) == 160);
static_assert(offsetof(AlarmRecord, bj) == 162);
static_assert(offsetof(AlarmRecord, ch) == 163);
static_assert(offsetof(AlarmRecord, step) == 164);
static_assert(offsetof(AlarmRecord, reserved165) == 165);
static_assert(offsetof(AlarmRecord, utf8) == 175);

#endif  // BBKCONV_ALARM_RECORD_H_
