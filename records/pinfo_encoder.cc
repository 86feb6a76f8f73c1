#include "records/pinfo_encoder.h"

#include <cstdint>
#include <string_view>

#include "records/bson_document.h"
#include "records/fixed_text.h"
#include "records/time_text.h"

namespace bbkconv {
namespace {

constexpr int8_t kKindLogin = 1;
constexpr int8_t kKindLogout = 2;
constexpr uint8_t kUnsetCaseValue = 255;
constexpr int32_t kCaseAtSet = 1;
constexpr int32_t kCaseAtZero = 2;

void AppendText(bson_t* doc, const char* key, std::string_view text) {
  bson_append_utf8(doc, key, -1, text.data(), static_cast<int>(text.size()));
}

bool HasCase(const PinfoRecord& record) {
  return !SlotText(record.cid).empty() || record.pt > 0 || record.at >= 0;
}

// The open duty document, its ca entries kept apart until it closes, and the
// two flags of the grouping.
class DutyGrouping {
 public:
  explicit DutyGrouping(bson_t* pinfo_array) : periods_(pinfo_array) {}
  DutyGrouping(const DutyGrouping&) = delete;
  DutyGrouping& operator=(const DutyGrouping&) = delete;

  void Login(const PinfoRecord& record, std::string_view time) {
    if (!closed_) {
      AppendText(duty_.get(), "lot", "");
      if (!no_entries_) AppendCa();
      Close();
    } else if (!no_entries_) {
      CloseOutsideLogin();
    }
    closed_ = false;
    AppendText(duty_.get(), "pid", SlotText(record.pid));
    AppendText(duty_.get(), "lgt", time);
  }

  void Logout(const PinfoRecord& record, std::string_view time) {
    closed_ = true;
    no_entries_ = true;
    AppendText(duty_.get(), "lot", time);
    AppendText(duty_.get(), "pid2", SlotText(record.pid));
    AppendCa();
    Close();
  }

  void AddMark(const PinfoRecord& record, std::string_view time) {
    no_entries_ = false;
    bson_t entry;
    if (!ca_items_.Begin(&entry)) return;  // at libbson's maximum size
    AppendText(&entry, "t", time);
    bson_append_int32(&entry, "mk", 2, record.mk);
    ca_items_.End(&entry);
  }

  // REQUIRES: any fill was applied to record before.
  void AddCase(const PinfoRecord& record, std::string_view time) {
    no_entries_ = false;
    bson_t entry;
    if (!ca_items_.Begin(&entry)) return;  // at libbson's maximum size
    AppendText(&entry, "t", time);
    AppendText(&entry, "cid", SlotText(record.cid));
    if (record.pt != 0) bson_append_int32(&entry, "pt", 2, record.pt);
    bson_append_int32(&entry, "at", 2, record.at != 0 ? kCaseAtSet : kCaseAtZero);
    bson_append_int32(&entry, "cat", 3, static_cast<int8_t>(record.cat));
    bson_append_int32(&entry, "ra", 2, static_cast<int8_t>(record.ra));
    bson_append_int32(&entry, "esec", 4, record.esec);
    ca_items_.End(&entry);
  }

  // Closes what the input left open.
  void Finish() {
    if (!closed_) {
      AppendText(duty_.get(), "lot", "");
      if (!no_entries_) AppendCa();
      Close();
    } else if (!no_entries_) {
      CloseOutsideLogin();
    }
  }

 private:
  void CloseOutsideLogin() {
    AppendText(duty_.get(), "pid", "");
    AppendText(duty_.get(), "lgt", "");
    AppendText(duty_.get(), "lot", "");
    AppendCa();
    Close();
  }

  void AppendCa() { bson_append_array(duty_.get(), "ca", 2, ca_.get()); }

  void Close() {
    periods_.Append(duty_.get());
    duty_.Reset();
    ca_.Reset();
    ca_items_.Restart();
  }

  ArrayItems periods_;
  BsonDocument duty_;
  BsonDocument ca_;  // built as a document; its keys are "0", "1", ...
  ArrayItems ca_items_{ca_.get()};
  bool closed_ = true;
  bool no_entries_ = true;
};

// Runs the grouping; fill, when not null, is the writable view of records.
void Encode(const PinfoRecord* records, size_t count, PinfoRecord* fill, bson_t* doc) {
  bson_t pinfo;
  if (!bson_append_array_begin(doc, "pinfo", 5, &pinfo)) return;
  {
    DutyGrouping grouping(&pinfo);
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
  }
  bson_append_array_end(doc, &pinfo);
}

}  // namespace

void EncodePinfoRecords(const PinfoRecord* records, size_t count, bson_t* doc) {
  Encode(records, count, nullptr, doc);
}

void EncodePinfoRecordsWithFill(PinfoRecord* records, size_t count, bson_t* doc) {
  Encode(records, count, records, doc);
}

}  // namespace bbkconv
