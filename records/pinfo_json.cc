/*
 * Turns JSON text into a jsoncpp tree and walks its "pinfo" array, handing the entries and their
 * "ca" items to a visitor in document order. PinfoJsonObject is a view holding a reference into
 * the tree, so the tree must outlive it and stay unchanged during the walk. Lookups fall back to
 * jsoncpp's shared null value, whose size is 0, so a value of the wrong shape reads as empty
 * instead of throwing.
 */
#include "records/pinfo_json.h"

#include <json/reader.h>

#include <cstring>

namespace bbkconv {
namespace {

bool IsDutyEntry(const PinfoJsonObject& entry) {
  return entry.Has("ca") || entry.Has("lgt") || entry.Has("lot") || entry.Has("pid");
}

bool IsCaItem(const PinfoJsonObject& item) {
  return item.Has("cid") || item.Has("t") || item.Has("mk");
}

const Json::Value& ArrayMember(const Json::Value& value, const char* key) {
  if (!value.isObject()) return Json::Value::nullSingleton();
  const Json::Value& member = value[key];
  return member.isArray() ? member : Json::Value::nullSingleton();
}

}  // namespace

bool ParsePinfoJson(const char* text, Json::Value* root) {
  try {
    // The pinfo JSON is what this reader accepts, comments included.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::Reader reader;
    return reader.parse(text, text + std::strlen(text), *root, false);
#pragma GCC diagnostic pop
  } catch (const Json::Exception&) {
    // The reader gives up on nesting deeper than its stack limit by throwing.
    return false;
  }
}

const Json::Value& PinfoJsonObject::Member(const char* key) const {
  // A lookup in anything but an object or null would make jsoncpp throw.
  if (!value_.isObject()) return Json::Value::nullSingleton();
  return value_[key];
}

bool PinfoJsonObject::Has(const char* key) const { return !Member(key).isNull(); }

std::string PinfoJsonObject::Text(const char* key) const {
  const Json::Value& member = Member(key);
  return member.isString() ? member.asString() : std::string();
}

// Null, and so an absent member, converts to 0; true gives 1 and 3.7 gives 3. The string "5" fails
// and leaves *out untouched.
bool PinfoJsonObject::Int(const char* key, int32_t* out) const {
  const Json::Value& member = Member(key);
  // Exactly the values for which asInt does not throw.
  if (!member.isConvertibleTo(Json::intValue)) return false;
  *out = member.asInt();
  return true;
}

uint32_t PinfoJsonObject::ArraySize(const char* key) const {
  const Json::Value& member = Member(key);
  return member.isArray() ? member.size() : 0;
}

// Also counts elements beyond the one that ends WalkPinfoJson, so this is an upper bound on the
// BeginDuty calls.
uint32_t PinfoEntryCount(const Json::Value& root) { return ArrayMember(root, "pinfo").size(); }

bool WalkPinfoJson(const Json::Value& root, PinfoJsonVisitor* visitor) {
  const Json::Value& entries = ArrayMember(root, "pinfo");
  for (Json::ArrayIndex i = 0; i < entries.size(); ++i) {
    const PinfoJsonObject entry(entries[i]);
    // Ending here still returns true; false is kept for a visitor that gave up.
    if (!IsDutyEntry(entry)) break;
    if (!visitor->BeginDuty(entry)) return false;
    const Json::Value& items = ArrayMember(entries[i], "ca");
    for (Json::ArrayIndex k = 0; k < items.size(); ++k) {
      const PinfoJsonObject item(items[k]);
      // Leaves the inner loop only: EndDuty still runs and the next entry is still visited.
      if (!IsCaItem(item)) break;
      if (!visitor->CaItem(entry, item)) return false;
    }
    if (!visitor->EndDuty(entry)) return false;
  }
  return true;
}

}  // namespace bbkconv
