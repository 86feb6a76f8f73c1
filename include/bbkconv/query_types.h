// Host structures of the queries and read filters: BbkInfo (376 bytes, 4-byte
// packing), the answer of the position/event query; BwcIdList (676 bytes), the
// buffer the id queries fill; TimeRange (8 bytes), one time-of-day range of
// the read filter. All three layouts are frozen host interface.

#ifndef BBKCONV_QUERY_TYPES_H_
#define BBKCONV_QUERY_TYPES_H_

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)
// Written to the host whole, and only when the query succeeds. The texts and
// codes come from the chosen camera event, each text NUL-terminated inside its
// slot; the position comes from the last status sample in the span.
struct BbkInfo {
  char ekey[64];
  int32_t ctype;
  double gps0;  // first "gps" element
  double gps1;  // second "gps" element
  char kinfo[128];
  char pid[32];
  uint8_t race;
  uint8_t reserved245[131];  // always zero
};
#pragma pack(pop)
static_assert(sizeof(BbkInfo) == 376, "BbkInfo is a 376-byte host layout");
static_assert(offsetof(BbkInfo, ekey) == 0);
static_assert(offsetof(BbkInfo, ctype) == 64);
static_assert(offsetof(BbkInfo, gps0) == 68);
static_assert(offsetof(BbkInfo, gps1) == 76);
static_assert(offsetof(BbkInfo, kinfo) == 84);
static_assert(offsetof(BbkInfo, pid) == 212);
static_assert(offsetof(BbkInfo, race) == 244);
static_assert(offsetof(BbkInfo, reserved245) == 245);

// The largest form of the id buffer, for the 20 ids a file can carry. A host
// buffer for n ids needs only 4 + 32 * (n + 1) bytes; slots past the count are
// never written.
struct BwcIdList {
  int32_t count;          // number of ids stored in ids
  uint8_t reserved4[32];  // left untouched by the queries
  char ids[20][32];       // ids[k] is id k + 1, NUL-terminated inside its slot
};
static_assert(sizeof(BwcIdList) == 676, "BwcIdList is a 676-byte host layout");
static_assert(offsetof(BwcIdList, count) == 0);
static_assert(offsetof(BwcIdList, reserved4) == 4);
static_assert(offsetof(BwcIdList, ids) == 36);

// One range of the time-of-day filter, both ends inclusive. A time key is
// hour * 10000 + minute * 100 + second.
struct TimeRange {
  int32_t start;  // time key of the first admitted second
  int32_t end;    // time key of the last admitted second
};
static_assert(sizeof(TimeRange) == 8, "TimeRange is an 8-byte host layout");
static_assert(offsetof(TimeRange, start) == 0);
static_assert(offsetof(TimeRange, end) == 4);

#endif  // BBKCONV_QUERY_TYPES_H_
