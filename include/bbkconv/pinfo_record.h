// PinfoRecord: one personnel or case event (login, logout, mark or case) of
// the recorder's duty log. 56 bytes at natural alignment; the layout is frozen
// host interface.

#ifndef BBKCONV_PINFO_RECORD_H_
#define BBKCONV_PINFO_RECORD_H_

#include <cstddef>
#include <cstdint>

#include "bbkconv/system_time.h"

struct PinfoRecord {
  char pid[16];     // person id, NUL-terminated inside its slot
  char cid[16];     // case id, NUL-terminated inside its slot; empty: no case
  int8_t mk;        // mark value; 0: no mark
  int8_t pt;        // case value "pt"; 0: absent
  int8_t at;        // case flag; negative: no case unless cid or pt gives one
  int8_t kind;      // 1: login, 2: logout, any other value: neither
  SYSTEMTIME time;  // event time; a record whose wYear is 0 is ignored
  uint8_t cat;      // case value "cat"; 255: unset
  uint8_t ra;       // case value "ra"; 255: unset
  uint16_t esec;    // case value "esec"
};
static_assert(sizeof(PinfoRecord) == 56, "PinfoRecord is a 56-byte host layout");
static_assert(offsetof(PinfoRecord, pid) == 0);
static_assert(offsetof(PinfoRecord, cid) == 16);
static_assert(offsetof(PinfoRecord, mk) == 32);
static_assert(offsetof(PinfoRecord, pt) == 33);
static_assert(offsetof(PinfoRecord, at) == 34);
static_assert(offsetof(PinfoRecord, kind) == 35);
static_assert(offsetof(PinfoRecord, time) == 36);
static_assert(offsetof(PinfoRecord, cat) == 52);
static_assert(offsetof(PinfoRecord, ra) == 53);
static_assert(offsetof(PinfoRecord, esec) == 54);

#endif  // BBKCONV_PINFO_RECORD_H_
