// Decoders of the "bson" array: one status document to one status record,
// with the arrays it carries ("can", "hkcan", "obd", "alarms", "bwcevent")
// passed on to their own decoders and its alarm keys turned into alarm
// records. Both consult the time-of-day filter and the last-time guard.
#ifndef BBKCONV_READING_STATUS_DECODER_H_
#define BBKCONV_READING_STATUS_DECODER_H_

#include <cstdint>

#include "bbkconv/cbson.h"
#include "reading/decode_contexts.h"

namespace bbkconv {

void DecodeStatus(CBson& item, StatusDecodeContext* context);
void DecodeCompactStatus(CBson& item, CompactDecodeContext* context);

// user: StatusDecodeContext*.
void DecodeStatusRecord(CBson* item, uintptr_t user);
// user: CompactDecodeContext*.
void DecodeCompactStatusRecord(CBson* item, uintptr_t user);

}  // namespace bbkconv

#endif  // BBKCONV_READING_STATUS_DECODER_H_
