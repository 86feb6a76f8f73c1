// The stream drivers: one decompressed stream (a BSON document) to the
// host's vectors. Each loads the stream into an accessor, enumerates one
// array with its record decoder and returns true when the stream could be
// loaded; missing arrays simply yield no records.
#ifndef BBKCONV_READING_STREAM_DRIVERS_H_
#define BBKCONV_READING_STREAM_DRIVERS_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "bbkconv/alarm_record.h"
#include "bbkconv/bus_records.h"
#include "bbkconv/bwc_event_record.h"
#include "bbkconv/cbson.h"
#include "bbkconv/header_info.h"
#include "bbkconv/pinfo_record.h"
#include "bbkconv/status_record.h"

namespace bbkconv {

// Where a stream's bytes come from. A buffer the library decoded itself has a
// known length, which the document's declared size must not exceed; a
// host's buffer is trusted to hold its declared size.
struct StreamBytes {
  const uint8_t* data = nullptr;
  int64_t held = -1;  // bytes held, or -1 for a host's buffer

  static StreamBytes Host(const uint8_t* data) { return StreamBytes{data, -1}; }
  static StreamBytes Decoded(const uint8_t* data, int32_t length) {
    return StreamBytes{data, length};
  }
};

// A new accessor over the stream, or null: "Read bson failed!" when a decoded
// stream holds less than its size word or declares more bytes than it holds,
// or when the accessor refuses the declared size; "Memory not enough!" when
// no accessor can be had. The bytes must outlive the accessor.
std::unique_ptr<CBson> LoadStream(const StreamBytes& stream);

// The driver of the walks that take each item on its own: loads the stream,
// forgets the last ca-entry time and enumerates array with item_decoder and
// user, stopping when *stop is set (stop may be null). False when the stream
// cannot be loaded, logged as LoadStream logs it.
bool WalkStreamArray(const StreamBytes& stream, const char* array, ForEachCallback item_decoder,
                     uintptr_t user, const uint8_t* stop);

struct StatusStreamOutputs {
  std::vector<StatusRecord>* status = nullptr;  // REQUIRES: not null
  int32_t* progress = nullptr;
  std::vector<AlarmRecord>* alarms = nullptr;  // REQUIRES: not null
  std::vector<ObdRecord>* obd = nullptr;
  HeaderInfo* header = nullptr;  // filled from the stream's texts when given
  int32_t format_selector = 0;
  std::vector<TransitBusRecord>* transit = nullptr;
  std::vector<CarBusRecord>* car = nullptr;
};

struct CompactStreamOutputs {
  std::vector<CompactStatusRecord>* status = nullptr;  // REQUIRES: all not null
  std::vector<BwcEventRecord>* events = nullptr;
  std::vector<AlarmRecord>* alarms = nullptr;
  int32_t* progress = nullptr;
};

// The array "bson" with the status decoder; echoes the stream's texts into
// the HeaderInfo when one is given. Logs "Read bson failed!" when the stream
// cannot be loaded.
bool DecodeStatusStream(const StreamBytes& stream, const StatusStreamOutputs& out,
                        const uint8_t* stop);
// The array "bson" with the compact status decoder.
bool DecodeCompactStream(const StreamBytes& stream, const CompactStreamOutputs& out,
                         const uint8_t* stop);
// The array "pinfo" with the personnel decoder.
bool DecodePersonnelStream(const StreamBytes& stream, std::vector<PinfoRecord>* people,
                           const uint8_t* stop);

}  // namespace bbkconv

#endif  // BBKCONV_READING_STREAM_DRIVERS_H_
