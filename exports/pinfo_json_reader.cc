// ConvertJsonBuffToBlackBoxStruct: the pinfo JSON read straight into
// PinfoRecord values, a login record, the ca records and a logout record for
// each duty entry.
#include <cstring>
#include <string>
#include <vector>

#include "bbkconv/pinfo_json_export.h"
#include "platform/export_guard.h"
#include "platform/log_line.h"
#include "records/pinfo_json.h"
#include "records/time_text.h"

namespace bbkconv {
namespace {

constexpr char kBeginLength[] = "SVPLICE Begin convert SV-> bbk! bufLen:";
constexpr char kBeginCount[] = "SVPLICE Begin convert SV-> bbk! pinfo_num:";
constexpr char kLoginTime[] = "SVPLICE Begin convert SV-> bbk! login sTime:";
constexpr char kCaseTime[] = "SVPLICE Begin convert SV-> bbk! case sTime:";
constexpr char kLogoutTime[] = "SVPLICE Begin convert SV-> bbk! logout sTime:";

constexpr int32_t kReadMode = 1;
constexpr int8_t kKindLogin = 1;
constexpr int8_t kKindLogout = 2;
constexpr int8_t kNoCase = static_cast<int8_t>(255);
constexpr uint8_t kUnsetMark = 255;
constexpr int32_t kCaseAtSet = 1;

// A year after 1980, and day 32 passes as a day of the month.
constexpr uint16_t kLastInvalidYear = 1980;
constexpr uint16_t kMaxDay = 32;

bool IsValidTime(const SYSTEMTIME& t) {
  return t.wYear > kLastInvalidYear && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
         t.wDay <= kMaxDay && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}

// Copies up to the slot's size; a text that long fills it without a NUL.
template <size_t N>
void FillSlot(const std::string& text, char (&slot)[N]) {
  std::memcpy(slot, text.data(), text.size() < N ? text.size() : N);
}

PinfoRecord ZeroRecord() {
  PinfoRecord record;
  std::memset(&record, 0, sizeof(record));
  return record;
}

SYSTEMTIME ParsedTime(const std::string& text) {
  SYSTEMTIME time{};
  ParseTimeText(text.c_str(), &time);
  return time;
}

class PinfoRecords final : public PinfoJsonVisitor {
 public:
  explicit PinfoRecords(std::vector<PinfoRecord>* out) : out_(out) {}

  bool BeginDuty(const PinfoJsonObject& entry) override {
    pid_ = entry.Text("pid");
    has_login_ = false;
    if (!entry.Has("lgt")) return true;
    const std::string login = entry.Text("lgt");
    LogLine(kLoginTime, login);
    if (login.empty()) return true;
    const PinfoRecord record = DutyRecord(kKindLogin, login);
    if (IsValidTime(record.time)) {
      login_index_ = out_->size();
      has_login_ = true;
      out_->push_back(record);
    }
    return true;
  }

  bool CaItem(const PinfoJsonObject&, const PinfoJsonObject& item) override {
    PinfoRecord record = ZeroRecord();
    FillSlot(pid_, record.pid);
    const std::string time = item.Text("t");
    LogLine(kCaseTime, time);
    // Items must come later and later; an empty "t" never does.
    if (!(time > last_time_)) return true;
    last_time_ = time;
    record.time = ParsedTime(time);
    if (item.Has("mk")) {
      int32_t mark = 0;
      if (!item.Int("mk", &mark)) return false;
      const uint8_t low = static_cast<uint8_t>(mark);
      record.mk = static_cast<int8_t>(low == kUnsetMark ? 0 : low);
    }
    if (item.Has("cid")) {
      int32_t at = 0, pt = 0, cat = 0, ra = 0, esec = 0;
      if (!item.Int("at", &at) || !item.Int("pt", &pt) || !item.Int("cat", &cat) ||
          !item.Int("ra", &ra) || !item.Int("esec", &esec)) {
        return false;
      }
      FillSlot(item.Text("cid"), record.cid);
      record.at = at == kCaseAtSet ? 1 : 0;
      record.pt = static_cast<int8_t>(pt);
      record.cat = static_cast<uint8_t>(cat);
      record.ra = static_cast<uint8_t>(ra);
      record.esec = static_cast<uint16_t>(esec);
    }
    if (IsValidTime(record.time)) out_->push_back(record);
    return true;
  }

  bool EndDuty(const PinfoJsonObject& entry) override {
    if (!entry.Has("lot")) return true;
    const std::string logout = entry.Text("lot");
    LogLine(kLogoutTime, logout);
    if (logout.empty()) return true;
    const PinfoRecord record = DutyRecord(kKindLogout, logout);
    if (IsValidTime(record.time)) {
      out_->push_back(record);
    } else if (entry.ArraySize("ca") == 0 && has_login_) {
      // A duty without items and without a valid end leaves nothing.
      out_->erase(out_->begin() + static_cast<std::ptrdiff_t>(login_index_));
    }
    return true;
  }

 private:
  // A login or logout record carries no case.
  PinfoRecord DutyRecord(int8_t kind, const std::string& time) const {
    PinfoRecord record = ZeroRecord();
    FillSlot(pid_, record.pid);
    record.pt = kNoCase;
    record.at = kNoCase;
    record.kind = kind;
    record.time = ParsedTime(time);
    return record;
  }

  std::vector<PinfoRecord>* out_;
  std::string pid_;
  std::string last_time_;  // carries over from one entry to the next
  bool has_login_ = false;
  size_t login_index_ = 0;
};

// The records are gathered apart and reach the host's vector only when the
// whole text was read.
bool ReadPinfoJson(const char* json, int32_t length, std::vector<PinfoRecord>* out) {
  LogLine(kBeginLength, length);
  Json::Value root;
  if (!ParsePinfoJson(json, &root)) return false;
  LogLine(kBeginCount, PinfoEntryCount(root));
  std::vector<PinfoRecord> records;
  PinfoRecords visitor(&records);
  if (!WalkPinfoJson(root, &visitor)) return false;
  out->reserve(out->size() + records.size());
  out->insert(out->end(), records.begin(), records.end());
  return true;
}

}  // namespace
}  // namespace bbkconv

BBKCONV_API bool ConvertJsonBuffToBlackBoxStruct(const char* json, int32_t length,
                                                 std::vector<PinfoRecord>** out, int32_t mode) {
  if (mode != bbkconv::kReadMode || json == nullptr || out == nullptr || *out == nullptr) {
    return false;
  }
  std::vector<PinfoRecord>* records = *out;
  return bbkconv::GuardExport(false, [&] { return bbkconv::ReadPinfoJson(json, length, records); });
}
