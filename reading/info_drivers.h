// The drivers of the info queries: one decompressed stream's "bson" array
// walked for a position and a camera event within the time-of-day filter,
// or for every camera event.
#ifndef BBKCONV_READING_INFO_DRIVERS_H_
#define BBKCONV_READING_INFO_DRIVERS_H_

#include <cstdint>
#include <vector>

#include "bbkconv/bwc_event_record.h"
#include "bbkconv/cbson.h"
#include "bbkconv/query_types.h"
#include "reading/stream_drivers.h"

namespace bbkconv {

// The answer of the position and event query while it is gathered.
struct InfoTarget {
  BbkInfo info{};     // zeroed; copied to the host only when found
  int32_t found = 0;  // 1 once a position or an event was taken
};

// Both log "Begin convert Bson-> bbk! g_timelist size:" + the number of
// ranges, reset the last ca-entry time and enumerate "bson" without a stop
// flag. False after "Read bson failed!" when the stream cannot be loaded.
bool DecodeInfoStream(const StreamBytes& stream, InfoTarget* target);
bool DecodeEventListStream(const StreamBytes& stream, std::vector<BwcEventRecord>* events);

// A status document with "speed" and
// "gps" whose "gpstime" lies in the filter gives the position (a later one
// overwrites it); its "bwcevent" items are then walked with
// DecodeInfoEvent.
void DecodeInfo(CBson& item, InfoTarget* target);
// A camera event whose "time" lies in the filter is taken (ctype, race and
// the texts "ekey", "kinfo" and "pid") unless one with a non-zero ctype was
// taken before.
void DecodeInfoEvent(CBson& item, InfoTarget* target);
// The same as enumeration callbacks over "bson" and "bwcevent"; user:
// InfoTarget*.
void DecodeInfoItem(CBson* item, uintptr_t user);
void DecodeInfoEventItem(CBson* item, uintptr_t user);
// An item of "bson"; user: std::vector<BwcEventRecord>*. Appends its
// "bwcevent" items through DecodeBwcEventItem.
void DecodeEventListItem(CBson* item, uintptr_t user);

}  // namespace bbkconv

#endif  // BBKCONV_READING_INFO_DRIVERS_H_
