/*
 * Turns one duty document into a login record, its "ca" entries and a logout record, appended in
 * that order. A login may end the decoding of the whole document, so it comes first. The entries
 * share the thread's last accepted time text, which carries over from one document to the next
 * within a session.
 */
#include "reading/personnel_decoder.h"

#include <cstring>
#include <string>

#include "reading/decoding_state.h"
#include "reading/item_fields.h"

namespace bbkconv {
namespace {

constexpr int8_t kKindLogin = 1;
constexpr int8_t kKindLogout = 2;
constexpr uint8_t kUnsetByte = 255;
constexpr uint16_t kEarliestLogoutYear = 1980;

// Sets pt and at to the bit pattern 255, which reads as -1 in their signed type, so that a field
// not filled in differs from a real 0.
PinfoRecord FreshRecord() {
  PinfoRecord record;
  std::memset(&record, 0, sizeof(record));
  record.pt = static_cast<int8_t>(kUnsetByte);
  record.at = static_cast<int8_t>(kUnsetByte);
  return record;
}

SYSTEMTIME ParsedTime(const std::string& text) {
  SYSTEMTIME time{};
  ParseTimeText(text.c_str(), &time);
  return time;
}

// The login record, unless the login lies outside the filter and so does
// the whole duty up to its logout. Returns false when the duty yields
// nothing at all.
bool DecodeLogin(CBson& item, std::vector<PinfoRecord>* out) {
  const std::string login = item.GetString("lgt");
  // A duty without a login still yields its entries and its logout.
  if (login.empty()) return true;
  PinfoRecord record = FreshRecord();
  CopyFieldToSlot(item, "pid", record.pid);
  record.time = ParsedTime(login);
  const int32_t login_key = TimeKey(record.time);
  if (!TimeInFilter(login_key)) {
    const std::string logout = item.GetString("lot");
    // A login at 08:00:00 has key 80000 and a logout at 12:00:00 has 120000. A range starting at
    // 90000 keeps the duty, while a single range starting at 130000 drops it. With no logout text
    // the login is kept.
    if (!logout.empty() && !FilterStartInRange(login_key, TimeKey(ParsedTime(logout)))) {
      return false;
    }
  }
  record.kind = kKindLogin;
  out->push_back(record);
  return true;
}

void DecodeCaEntries(CBson& item, std::vector<PinfoRecord>* out) {
  if (!item.HasField("ca") || item.GetCount("ca") <= 0) return;
  const std::string person_id = item.GetString("pid");
  // The callback gets a bare pointer into person_id, so the string must stay alive and unchanged
  // during the walk.
  item.ForEachEx("ca", &DecodeCaEntryItem, reinterpret_cast<uintptr_t>(person_id.c_str()),
                 reinterpret_cast<uintptr_t>(out));
}

// The logout record is not tested against the filter.
void DecodeLogout(CBson& item, std::vector<PinfoRecord>* out) {
  const std::string logout = item.GetString("lot");
  if (logout.empty()) return;
  PinfoRecord record = FreshRecord();
  CopyFieldToSlot(item, "pid2", record.pid);
  record.time = ParsedTime(logout);
  // A logout text that cannot be parsed leaves year 0 and is dropped here too.
  if (record.time.wYear < kEarliestLogoutYear) return;
  record.kind = kKindLogout;
  out->push_back(record);
}

}  // namespace

void DecodePersonnel(CBson& item, std::vector<PinfoRecord>* out) {
  if (!DecodeLogin(item, out)) return;
  DecodeCaEntries(item, out);
  DecodeLogout(item, out);
}

void DecodePersonnelItem(CBson* item, uintptr_t user) {
  DecodePersonnel(*item, reinterpret_cast<std::vector<PinfoRecord>*>(user));
}

void DecodeCaEntryItem(CBson* item, uintptr_t vector, uintptr_t person_id) {
  PinfoRecord record = FreshRecord();
  const std::string entry_time = item->GetString("t");
  std::string& last = LastCaEntryTime();
  // Texts are compared, not parsed times, so the order holds for times written in one fixed-width
  // layout. Repeated, earlier and empty texts are dropped.
  if (!(entry_time > last)) return;
  // Set before the filter test, so an entry outside the filter still holds back later ones that
  // are not newer.
  last = entry_time;
  CopyToSlot(reinterpret_cast<const char*>(person_id), record.pid);
  record.time = ParsedTime(entry_time);
  if (!TimeInFilter(TimeKey(record.time))) return;
  if (item->HasField("mk")) {
    const uint8_t mark = static_cast<uint8_t>(item->GetInt("mk"));
    // A mark of 255 or -1 is stored as 0.
    record.mk = static_cast<int8_t>(mark == kUnsetByte ? 0 : mark);
  }
  // Without a "cid" the entry is still appended, with at and pt left at -1.
  if (item->HasField("cid")) {
    CopyFieldToSlot(*item, "cid", record.cid);
    record.at = item->GetInt("at") == 1 ? 1 : 0;
    record.pt = static_cast<int8_t>(item->GetInt("pt"));
    record.cat = static_cast<uint8_t>(item->GetInt("cat"));
    record.ra = static_cast<uint8_t>(item->GetInt("ra"));
    record.esec = static_cast<uint16_t>(item->GetInt("esec"));
  }
  reinterpret_cast<std::vector<PinfoRecord>*>(vector)->push_back(record);
}

}  // namespace bbkconv
