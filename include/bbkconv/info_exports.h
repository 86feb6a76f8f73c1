// The info queries: answers about a black-box file without handing over all
// of its records.
//
// Result codes of getBBKinfo and getBwcEventList:
//   0    success
//   250  getBBKinfo only: the stream was decoded, nothing lay within the span
//   251  the file cannot be opened (also: a null path or output pointer)
//   252  a BWC id was given and no stream carries it
//   253  the stream cannot be decompressed, is not stored as BSON, or cannot
//        be decoded
//   254  no BWC id was given and the file has no status stream (kind 1)
// A null BWC id counts as the empty one. Like every export, the queries may
// run on any number of threads at once, each seeing only its own state.
#ifndef BBKCONV_INFO_EXPORTS_H_
#define BBKCONV_INFO_EXPORTS_H_

#include <cstdint>
#include <vector>

#include "bbkconv/bwc_event_record.h"
#include "bbkconv/export.h"
#include "bbkconv/pinfo_record.h"
#include "bbkconv/query_types.h"

// Where the recorder was and which camera event it saw between two times of
// day: the time texts ("2016-03-05 08:00:00") give the span by their hour,
// minute and second (a null text, or a part it does not reach, counts as 0).
// Reads the camera stream of bwcId, or with an empty id the status stream.
// The position is that of the last status document in the span with "speed"
// and "gps"; the event is the first in the span with a non-zero ctype, or else
// the last one in it. *info is written whole, and only with code 0. The
// time-of-day filter is empty when the query returns.
BBKCONV_API int32_t getBBKinfo(const char* path, const char* bwcId, const char* startTime,
                               const char* endTime, BbkInfo* info);

// Appends the records of the file's SV stream to *people under the present
// time-of-day filter. 1 when the stream was decoded; 0 when the file cannot
// be read, has at most one stream, or its SV stream cannot be decoded (also
// for a null argument).
BBKCONV_API int32_t getSVBBKinfo(const char* path, std::vector<PinfoRecord>* people);

// Appends every camera event of the chosen stream (as getBBKinfo chooses)
// to *events, whatever filter an earlier call left. Codes as above, without
// 250. Records decoded before a failure stay.
BBKCONV_API int32_t getBwcEventList(const char* path, const char* bwcId,
                                    std::vector<BwcEventRecord>* events);

// The BWC ids of the file's stream directory, in directory order, empty ids
// left out: the count, then id n in the slot at offset 4 + 32 * n. A buffer
// for n ids needs 4 + 32 * (n + 1) bytes; nothing past it is written. 1 when
// listed; 0 when the file cannot be read or its first stream cannot be
// decoded (also for a null argument).
BBKCONV_API int32_t getJsonFileBWCinfo(const char* path, BwcIdList* list);

// The same for a whole file image in memory (length bytes), without
// decoding any stream; 0 when its header cannot be parsed.
BBKCONV_API int32_t getJsonFileBuffBWCinfo(const uint8_t* bytes, int32_t length, BwcIdList* list);

#endif  // BBKCONV_INFO_EXPORTS_H_
