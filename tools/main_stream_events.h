// The camera events of a main stream. They stand in its first status
// document ("bwcevent"), which the status export does not return, so the
// tool reads them itself through the library's document accessor.
#ifndef BBKCONV_TOOLS_MAIN_STREAM_EVENTS_H_
#define BBKCONV_TOOLS_MAIN_STREAM_EVENTS_H_

#include <bson/bson.h>

#include <vector>

#include "bbkconv/bwc_event_record.h"

namespace bbkconv {
namespace tools {

// Appends the events of the first element of stream's "bson" array, in
// stored order; an event without a time is left out.
// REQUIRES: stream is a well-formed document.
void ReadMainStreamEvents(const bson_t* stream, std::vector<BwcEventRecord>* events);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_MAIN_STREAM_EVENTS_H_
