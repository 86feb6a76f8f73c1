// Decoder of the "bwcevent" array: one camera event document to one
// BwcEventRecord.
#ifndef BBKCONV_READING_BWC_EVENT_DECODER_H_
#define BBKCONV_READING_BWC_EVENT_DECODER_H_

#include <cstdint>

#include "bbkconv/bwc_event_record.h"
#include "bbkconv/cbson.h"

namespace bbkconv {

// Fills *record from item. Returns false when the item has no time or its
// time lies outside the time-of-day filter.
bool DecodeBwcEventRecord(CBson& item, BwcEventRecord* record);

// user: std::vector<BwcEventRecord>*.
void DecodeBwcEventItem(CBson* item, uintptr_t user);

}  // namespace bbkconv

#endif  // BBKCONV_READING_BWC_EVENT_DECODER_H_
