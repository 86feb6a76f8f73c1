#include "writing/main_stream.h"

#include <bson/bson.h>

#include "records/alarm_encoder.h"
#include "records/bus_encoders.h"
#include "records/bwc_event_encoder.h"
#include "writing/once_placement.h"

namespace bbkconv {
namespace {

template <typename Record>
bool NonEmpty(const std::vector<Record>* records) {
  return records != nullptr && !records->empty();
}

// The families that only the first written status document receives.
class OnceOnlyFamilies {
 public:
  explicit OnceOnlyFamilies(const MainStreamSpec& spec)
      : spec_(spec),
        alarms_(!spec.alarms.empty()),
        events_(!spec.events.empty()),
        obd_(NonEmpty(spec.obd)),
        car_wins_(NonEmpty(spec.car)),
        bus_(car_wins_ || NonEmpty(spec.transit)) {}

  bool alarms_given() const { return alarms_.given(); }

  // Documents that stand in for status documents when there are none.
  void AddLeadingDocuments(ItemArrayDocument* stream) {
    if (events_.Take()) {
      EncodeBwcOnlyDocument(spec_.events.data, spec_.events.count, stream->BeginItem());
      stream->EndItem();
    }
    if (stream->oversized()) return;
    if (alarms_.Take()) {
      EncodeAlarmOnlyDocument(spec_.alarms.data, spec_.alarms.count, stream->BeginItem());
      stream->EndItem();
    }
  }

  // Appends to a status document what is still pending, in key order.
  void AppendPending(bson_t* doc) {
    if (alarms_.Take()) AppendAlarmsArray(spec_.alarms.data, spec_.alarms.count, doc);
    if (events_.Take()) AppendBwcEventArray(spec_.events.data, spec_.events.count, doc);
    bson_t array;
    // An array that cannot begin (the document is at libbson's maximum
    // size) is left out; the oversized document is refused afterwards.
    if (obd_.Take() && bson_append_array_begin(doc, "obd", 3, &array)) {
      EncodeObdRecords(*spec_.obd, &array);
      bson_append_array_end(doc, &array);
    }
    if (bus_.Take() && bson_append_array_begin(doc, car_wins_ ? "hkcan" : "can", -1, &array)) {
      if (car_wins_) {
        EncodeCarBusRecords(*spec_.car, &array);
      } else {
        EncodeTransitBusRecords(*spec_.transit, &array);
      }
      bson_append_array_end(doc, &array);
    }
  }

 private:
  const MainStreamSpec& spec_;
  OncePlacement alarms_;
  OncePlacement events_;
  OncePlacement obd_;
  const bool car_wins_;
  OncePlacement bus_;
};

void EncodeOne(const StatusRecord& record, const StatusEncoding& encoding, bson_t* doc) {
  EncodeStatusRecord(record, encoding, doc);
}

void EncodeOne(const CompactStatusRecord& record, const StatusEncoding&, bson_t* doc) {
  EncodeCompactStatusRecord(record, doc);
}

template <typename Record>
void AddStatusDocuments(RecordSpan<Record> records, const StatusEncoding& encoding,
                        OnceOnlyFamilies* families, ItemArrayDocument* stream) {
  for (size_t i = 0; i < records.count; ++i) {
    const Record& record = records[i];
    if (record.time.wYear == 0) continue;
    bson_t* doc = stream->BeginItem();
    EncodeOne(record, encoding, doc);
    families->AppendPending(doc);
    stream->EndItem();
    if (stream->oversized()) return;
  }
}

}  // namespace

void BuildMainStream(const MainStreamSpec& spec, ItemArrayDocument* stream) {
  OnceOnlyFamilies families(spec);
  const bool no_status_records = spec.compact ? spec.compact_records.empty() : spec.records.empty();
  if (no_status_records) families.AddLeadingDocuments(stream);
  if (spec.compact) {
    AddStatusDocuments(spec.compact_records, spec.encoding, &families, stream);
    return;
  }
  // Alarm records replace the entries each document would derive itself.
  StatusEncoding encoding = spec.encoding;
  if (families.alarms_given()) encoding.alarm_form = AlarmForm::kNone;
  AddStatusDocuments(spec.records, encoding, &families, stream);
}

}  // namespace bbkconv
