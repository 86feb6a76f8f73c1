#include "records/pinfo_encoder.h"

#include <cstdint>
#include <string_view>

#include "records/fixed_text.h"
#include "records/time_text.h"

namespace bbkconv {
namespace {

constexpr int8_t kKindLogin = 1;
constexpr int8_t kKindLogout = 2;
constexpr uint8_t kUnsetCaseValue = 255;
constexpr int32_t kCaseAtSet = 1;
constexpr int32_t kCaseAtZero = 2;

bool HasCase(const PinfoRecord& record) {
  return !SlotText(record.cid).empty() || record.pt > 0 || record.at >= 0;
}

// The open duty document, its ca entries kept apart until it closes, and the
// two flags of the grouping. Once a buffer fails, every later append is
// refused and the failure reaches pinfo_array with the next period.
class DutyGrouping {
 public:
  // REQUIRES: pinfo_array has the "pinfo" array open and outlives the object.
  explicit DutyGrouping(DocumentBuffer* pinfo_array) : periods_(pinfo_array) {}
  DutyGrouping(const DutyGrouping&) = delete;
  DutyGrouping& operator=(const DutyGrouping&) = delete;

  void Login(const PinfoRecord& record, std::string_view time) {
    if (!closed_) {
      duty_.AppendText("lot", "");
      if (!no_entries_) AppendCa();
      Close();
    } else if (!no_entries_) {
      CloseOutsideLogin();
    }
    closed_ = false;
    duty_.AppendText("pid", SlotText(record.pid));
    duty_.AppendText("lgt", time);
  }

  void Logout(const PinfoRecord& record, std::string_view time) {
    closed_ = true;
    no_entries_ = true;
    duty_.AppendText("lot", time);
    duty_.AppendText("pid2", SlotText(record.pid));
    AppendCa();
    Close();
  }

  void AddMark(const PinfoRecord& record, std::string_view time) {
    no_entries_ = false;
    if (!ca_.BeginItem()) return;
    ca_.AppendText("t", time);
    ca_.AppendInt32("mk", record.mk);
    ca_.End();
  }

  // REQUIRES: any fill was applied to record before.
  void AddCase(const PinfoRecord& record, std::string_view time) {
    no_entries_ = false;
    if (!ca_.BeginItem()) return;
    ca_.AppendText("t", time);
    ca_.AppendText("cid", SlotText(record.cid));
    if (record.pt != 0) ca_.AppendInt32("pt", record.pt);
    ca_.AppendInt32("at", record.at != 0 ? kCaseAtSet : kCaseAtZero);
    ca_.AppendInt32("cat", static_cast<int8_t>(record.cat));
    ca_.AppendInt32("ra", static_cast<int8_t>(record.ra));
    ca_.AppendInt32("esec", record.esec);
    ca_.End();
  }

  // Closes what the input left open.
  void Finish() {
    if (!closed_) {
      duty_.AppendText("lot", "");
      if (!no_entries_) AppendCa();
      Close();
    } else if (!no_entries_) {
      CloseOutsideLogin();
    }
  }

 private:
  void CloseOutsideLogin() {
    duty_.AppendText("pid", "");
    duty_.AppendText("lgt", "");
    duty_.AppendText("lot", "");
    AppendCa();
    Close();
  }

  void AppendCa() { duty_.AppendArray("ca", ca_); }

  void Close() {
    periods_->AppendItem(duty_);
    duty_.Clear();
    ca_.Clear();
  }

  DocumentBuffer* periods_;
  DocumentBuffer duty_;
  DocumentBuffer ca_;  // used as an array: its keys are "0", "1", ...
  bool closed_ = true;
  bool no_entries_ = true;
};

// Runs the grouping; fill, when not null, is the writable view of records.
void Encode(const PinfoRecord* records, size_t count, PinfoRecord* fill, DocumentBuffer* doc) {
  if (!doc->BeginArray("pinfo")) return;
  DutyGrouping grouping(doc);
  for (size_t i = 0; i < count; ++i) {
    const PinfoRecord& record = records[i];
    if (record.time.wYear == 0) continue;
    char time_text[kTimeTextCapacity];
    const std::string_view time(time_text, FormatTimeText(record.time, time_text));
    if (record.kind == kKindLogin) grouping.Login(record, time);
    if (record.kind == kKindLogout) grouping.Logout(record, time);
    if (record.mk != 0) grouping.AddMark(record, time);
    if (HasCase(record)) {
      if (fill != nullptr) {
        if (fill[i].cat == 0) fill[i].cat = kUnsetCaseValue;
        if (fill[i].ra == 0) fill[i].ra = kUnsetCaseValue;
      }
      grouping.AddCase(record, time);
    }
  }
  grouping.Finish();
  doc->End();
}

}  // namespace

void EncodePinfoRecords(const PinfoRecord* records, size_t count, DocumentBuffer* doc) {
  Encode(records, count, nullptr, doc);
}

void EncodePinfoRecords(const PinfoRecord* records, size_t count, bson_t* doc) {
  DocumentBuffer buffer;
  Encode(records, count, nullptr, &buffer);
  AppendElementsTo(&buffer, doc);
}

void EncodePinfoRecordsWithFill(PinfoRecord* records, size_t count, DocumentBuffer* doc) {
  Encode(records, count, records, doc);
}

void EncodePinfoRecordsWithFill(PinfoRecord* records, size_t count, bson_t* doc) {
  DocumentBuffer buffer;
  Encode(records, count, records, &buffer);
  AppendElementsTo(&buffer, doc);
}

}  // namespace bbkconv
