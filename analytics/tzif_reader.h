// Zone files of the system's zone database (TZif, versions 1 to 4).
//
// file := header data [header data footer]   (the second part in version 2+)
//   header: "TZif" version(1) reserved(15), then six big-endian 32-bit
//     counts: isutcnt isstdcnt leapcnt timecnt typecnt charcnt
//   data: timecnt transition times (4 bytes in the first part, 8 in the
//     second), timecnt type indices (1 byte), typecnt types (utoff 4,
//     isdst 1, desigidx 1), charcnt designation bytes, leapcnt leap records
//     (time + correction), isstdcnt and isutcnt flag bytes
//   footer: "\n" POSIX TZ rule "\n"
#ifndef BBKCONV_ANALYTICS_TZIF_READER_H_
#define BBKCONV_ANALYTICS_TZIF_READER_H_

#include <cstddef>
#include <cstdint>

#include "analytics/zone_rules.h"

namespace bbkconv {

// Reads the zone file of size bytes at data into *out: the 64-bit part and
// its footer rule in version 2 and later, the 32-bit part in version 1.
// Leap-second records are skipped. False when the bytes are no zone file:
// a bad magic or version, counts that pass the end of the bytes, no type,
// a type index out of range, transition times that do not ascend, an
// offset beyond kMaxZoneOffsetSeconds, or a footer that is no rule.
bool ReadTzif(const uint8_t* data, size_t size, ZoneRules* out);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_TZIF_READER_H_
