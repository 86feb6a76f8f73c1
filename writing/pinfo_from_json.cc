#include "writing/pinfo_from_json.h"

#include <cstdint>
#include <string>

#include "records/pinfo_json.h"

namespace bbkconv {
namespace {

constexpr size_t kCaseIdLength = 16;
constexpr int32_t kCaseAtSet = 1;
constexpr int32_t kCaseAtOther = 2;

// The open duty document and its ca array, closed into the "pinfo" array by
// an entry with "lot". The texts come from the input, so nothing bounds
// them: every part is built in a buffer that checks its growth.
class DutyDocuments final : public PinfoJsonVisitor {
 public:
  // REQUIRES: pinfo_array has the "pinfo" array open and outlives the object.
  explicit DutyDocuments(DocumentBuffer* pinfo_array) : periods_(pinfo_array) {}

  bool BeginDuty(const PinfoJsonObject& entry) override {
    if (entry.Has("lgt")) {
      duty_.AppendText("pid", entry.Text("pid"));
      duty_.AppendText("lgt", entry.Text("lgt"));
    }
    return true;
  }

  bool CaItem(const PinfoJsonObject&, const PinfoJsonObject& item) override {
    const std::string time = item.Text("t");
    if (time.empty()) return true;
    bool marked = false;
    if (item.Has("mk")) {
      int32_t mark = 0;
      if (!item.Int("mk", &mark)) return false;
      if (mark > 0) {
        AddMark(time, mark);
        marked = true;
      }
    }
    if (!item.Has("cid")) return true;
    const std::string case_id = item.Text("cid");
    if (case_id.empty() && marked) return true;
    int32_t pt = 0, cat = 0, ra = 0, at = 0;
    if (!item.Int("pt", &pt) || !item.Int("cat", &cat) || !item.Int("ra", &ra) ||
        !item.Int("at", &at)) {
      return false;
    }
    if (!ca_.BeginItem()) return true;
    ca_.AppendText("t", time);
    ca_.AppendText("cid", std::string_view(case_id).substr(0, kCaseIdLength));
    ca_.AppendInt32("pt", pt);
    ca_.AppendInt32("cat", cat);
    ca_.AppendInt32("ra", ra);
    ca_.AppendInt32("at", at == kCaseAtSet ? kCaseAtSet : kCaseAtOther);
    ca_.End();
    return true;
  }

  bool EndDuty(const PinfoJsonObject& entry) override {
    if (!entry.Has("lot")) return true;
    duty_.AppendText("lot", entry.Text("lot"));
    duty_.AppendArray("ca", ca_);
    periods_->AppendItem(duty_);
    duty_.Clear();
    ca_.Clear();
    return true;
  }

 private:
  void AddMark(const std::string& time, int32_t mark) {
    if (!ca_.BeginItem()) return;
    ca_.AppendText("t", time);
    ca_.AppendInt32("mk", mark);
    ca_.End();
  }

  DocumentBuffer* periods_;
  DocumentBuffer duty_;
  DocumentBuffer ca_;  // used as an array: its keys are "0", "1", ...
};

}  // namespace

bool PinfoFromJson(const Json::Value& root, DocumentBuffer* doc) {
  if (!doc->BeginArray("pinfo")) return true;
  DutyDocuments duties(doc);
  const bool read = WalkPinfoJson(root, &duties);
  doc->End();
  return read;
}

}  // namespace bbkconv
