#include "writing/pinfo_from_json.h"

#include <cstdint>
#include <string>

#include "records/bson_document.h"
#include "records/pinfo_json.h"

namespace bbkconv {
namespace {

constexpr size_t kCaseIdLength = 16;
constexpr int32_t kCaseAtSet = 1;
constexpr int32_t kCaseAtOther = 2;

void AppendText(bson_t* doc, const char* key, const std::string& text) {
  bson_append_utf8(doc, key, -1, text.data(), static_cast<int>(text.size()));
}

// The open duty document and its ca array, closed into the "pinfo" array by
// an entry with "lot".
class DutyDocuments final : public PinfoJsonVisitor {
 public:
  explicit DutyDocuments(bson_t* pinfo_array) : periods_(pinfo_array) {}

  bool BeginDuty(const PinfoJsonObject& entry) override {
    if (entry.Has("lgt")) {
      AppendText(duty_.get(), "pid", entry.Text("pid"));
      AppendText(duty_.get(), "lgt", entry.Text("lgt"));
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
    bson_t case_entry;
    if (!ca_items_.Begin(&case_entry)) return true;  // at libbson's maximum size
    AppendText(&case_entry, "t", time);
    AppendText(&case_entry, "cid", case_id.substr(0, kCaseIdLength));
    bson_append_int32(&case_entry, "pt", 2, pt);
    bson_append_int32(&case_entry, "cat", 3, cat);
    bson_append_int32(&case_entry, "ra", 2, ra);
    bson_append_int32(&case_entry, "at", 2, at == kCaseAtSet ? kCaseAtSet : kCaseAtOther);
    ca_items_.End(&case_entry);
    return true;
  }

  bool EndDuty(const PinfoJsonObject& entry) override {
    if (!entry.Has("lot")) return true;
    AppendText(duty_.get(), "lot", entry.Text("lot"));
    bson_append_array(duty_.get(), "ca", 2, ca_.get());
    periods_.Append(duty_.get());
    duty_.Reset();
    ca_.Reset();
    ca_items_.Restart();
    return true;
  }

 private:
  void AddMark(const std::string& time, int32_t mark) {
    bson_t mark_entry;
    if (!ca_items_.Begin(&mark_entry)) return;  // at libbson's maximum size
    AppendText(&mark_entry, "t", time);
    bson_append_int32(&mark_entry, "mk", 2, mark);
    ca_items_.End(&mark_entry);
  }

  ArrayItems periods_;
  BsonDocument duty_;
  BsonDocument ca_;  // built as a document; its keys are "0", "1", ...
  ArrayItems ca_items_{ca_.get()};
};

}  // namespace

bool PinfoFromJson(const Json::Value& root, bson_t* doc) {
  bson_t pinfo;
  if (!bson_append_array_begin(doc, "pinfo", 5, &pinfo)) return false;
  bool read = false;
  {
    DutyDocuments duties(&pinfo);
    read = WalkPinfoJson(root, &duties);
  }
  bson_append_array_end(doc, &pinfo);
  return read;
}

}  // namespace bbkconv
