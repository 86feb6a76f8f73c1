#include "writing/main_stream.h"

#include <bson/bson.h>

#include "document/document_buffer.h"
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

// The families that only the first written status document receives. Their
// arrays grow with the input, so they are built in the stream's buffer.
class OnceOnlyFamilies {
 public:
  explicit OnceOnlyFamilies(const MainStreamContent& content)
      : content_(content),
        alarms_(!content.alarms.empty()),
        events_(!content.events.empty()),
        obd_(NonEmpty(content.obd)),
        car_wins_(NonEmpty(content.car)),
        bus_(car_wins_ || NonEmpty(content.transit)) {}

  bool alarms_given() const { return alarms_.given(); }
  bool pending() const {
    return alarms_.pending() || events_.pending() || obd_.pending() || bus_.pending();
  }

  // Documents that stand in for status documents when there are none.
  void AddLeadingDocuments(ItemArrayDocument* stream) {
    if (events_.Take()) {
      stream->BeginItem();
      EncodeBwcOnlyDocument(content_.events.data, content_.events.count, stream->OpenItem());
      stream->EndItem();
    }
    if (stream->stopped()) return;
    if (alarms_.Take()) {
      stream->BeginItem();
      EncodeAlarmOnlyDocument(content_.alarms.data, content_.alarms.count, stream->OpenItem());
      stream->EndItem();
    }
  }

  // Appends to a status document what is still pending, in key order. An
  // array that cannot begin (the buffer is full or has failed) is left out;
  // the document is refused afterwards.
  void AppendPending(DocumentBuffer* doc) {
    if (alarms_.Take()) AppendAlarmsArray(content_.alarms.data, content_.alarms.count, doc);
    if (events_.Take()) AppendBwcEventArray(content_.events.data, content_.events.count, doc);
    if (obd_.Take() && doc->BeginArray("obd")) {
      EncodeObdRecords(*content_.obd, doc);
      doc->End();
    }
    if (bus_.Take() && doc->BeginArray(car_wins_ ? "hkcan" : "can")) {
      if (car_wins_) {
        EncodeCarBusRecords(*content_.car, doc);
      } else {
        EncodeTransitBusRecords(*content_.transit, doc);
      }
      doc->End();
    }
  }

 private:
  const MainStreamContent& content_;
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
    EncodeOne(record, encoding, stream->BeginItem());
    if (families->pending()) families->AppendPending(stream->OpenItem());
    stream->EndItem();
    if (stream->stopped()) return;
  }
}

}  // namespace

void BuildMainStream(const MainStreamContent& content, ItemArrayDocument* stream) {
  if (stream->stopped()) return;
  OnceOnlyFamilies families(content);
  const bool no_status_records =
      content.compact ? content.compact_records.empty() : content.records.empty();
  if (no_status_records) families.AddLeadingDocuments(stream);
  if (content.compact) {
    AddStatusDocuments(content.compact_records, content.encoding, &families, stream);
    return;
  }
  // Alarm records replace the entries each document would derive itself.
  StatusEncoding encoding = content.encoding;
  if (families.alarms_given()) encoding.alarm_form = AlarmForm::kNone;
  AddStatusDocuments(content.records, encoding, &families, stream);
}

}  // namespace bbkconv
