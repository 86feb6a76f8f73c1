// BwcEventRecord: one event of a body-worn camera: its time, four codes and
// seven texts. 361 bytes, byte-packed (the 16- and 32-bit codes stand at odd
// offsets), so a vector of them has a stride of 361; the layout is frozen host
// interface. Every text is NUL-terminated inside its slot and stored unchanged.

#ifndef BBKCONV_BWC_EVENT_RECORD_H_
#define BBKCONV_BWC_EVENT_RECORD_H_

#include <cstddef>
#include <cstdint>

#include "bbkconv/system_time.h"

#pragma pack(push, 1)
struct BwcEventRecord {
  SYSTEMTIME time;
  uint8_t race;
  uint16_t mtype;
  uint16_t stype;
  // Documents carry ctype as the signed 32-bit value of the same bits.
  uint32_t ctype;
  char pid[32];
  char bwcs[16];
  char mdvrs[16];
  char vehicle[16];
  char did[32];
  char ekey[64];
  char kinfo[160];  // runs to the end of the record
};
#pragma pack(pop)
static_assert(sizeof(BwcEventRecord) == 361, "BwcEventRecord is a 361-byte host layout");
static_assert(offsetof(BwcEventRecord, time) == 0);
static_assert(offsetof(BwcEventRecord, race) == 16);
static_assert(offsetof(BwcEventRecord, mtype) == 17);
static_assert(offsetof(BwcEventRecord, stype) == 19);
static_assert(offsetof(BwcEventRecord, ctype) == 21);
static_assert(offsetof(BwcEventRecord, pid) == 25);
static_assert(offsetof(BwcEventRecord, bwcs) == 57);
static_assert(offsetof(BwcEventRecord, mdvrs) == 73);
static_assert(offsetof(BwcEventRecord, vehicle) == 89);
static_assert(offsetof(BwcEventRecord, did) == 105);
static_assert(offsetof(BwcEventRecord, ekey) == 137);
static_assert(offsetof(BwcEventRecord, kinfo) == 201);

#endif  // BBKCONV_BWC_EVENT_RECORD_H_
