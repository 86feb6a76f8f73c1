// The contexts through which a stream driver hands the host's vectors to the
// status decoders; a context's address is the enumeration's user value.
#ifndef BBKCONV_READING_DECODE_CONTEXTS_H_
#define BBKCONV_READING_DECODE_CONTEXTS_H_

#include <cstdint>
#include <vector>

#include "bbkconv/alarm_record.h"
#include "bbkconv/bus_records.h"
#include "bbkconv/bwc_event_record.h"
#include "bbkconv/status_record.h"

namespace bbkconv {

// Progress of one enumeration: the decoder counts items and, when the total
// is known, writes counter * 100 / total to the host's progress value.
struct DecodeProgress {
  int32_t* progress = nullptr;  // the host's; may be null
  int32_t counter = 0;
  int32_t total = 0;

  void CountItem();
};

struct StatusDecodeContext {
  std::vector<StatusRecord>* status_out = nullptr;
  DecodeProgress progress;
  int32_t format_selector = 0;  // below 2: alarm-object form unless the keys say otherwise
  std::vector<AlarmRecord>* alarm_out = nullptr;     // REQUIRES: not null
  std::vector<ObdRecord>* obd_out = nullptr;         // may be null
  std::vector<TransitBusRecord>* can_out = nullptr;  // may be null
  std::vector<CarBusRecord>* hkcan_out = nullptr;    // may be null
};

struct CompactDecodeContext {
  std::vector<CompactStatusRecord>* status_out = nullptr;
  DecodeProgress progress;
  std::vector<AlarmRecord>* alarm_out = nullptr;
  std::vector<BwcEventRecord>* bwc_out = nullptr;
};

}  // namespace bbkconv

#endif  // BBKCONV_READING_DECODE_CONTEXTS_H_
