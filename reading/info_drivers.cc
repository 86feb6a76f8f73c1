/*
 * Walks a stream's "bson" array in one of two ways: to gather one position and one camera event,
 * or to list the camera events. Each status item goes to a callback that starts a nested walk over
 * its "bwcevent" array. The user value carries the result's address through both levels. The time
 * filter must be set on the calling thread beforehand, since the decoders consult that thread's
 * active state.
 */
#include "reading/info_drivers.h"

#include <string>

#include "platform/log_line.h"
#include "reading/bwc_event_decoder.h"
#include "reading/decoding_state.h"
#include "reading/item_fields.h"

namespace bbkconv {
namespace {

constexpr char kBeginInfo[] = "Begin convert Bson-> bbk! g_timelist size:";
constexpr int32_t kFound = 1;

InfoTarget* TargetOf(uintptr_t user) { return reinterpret_cast<InfoTarget*>(user); }

bool HasEvents(CBson& item) { return item.HasField("bwcevent") && item.GetCount("bwcevent") > 0; }

// The user value is passed on untyped, so it must point to what item_decoder casts it to.
bool WalkBsonArray(const StreamBytes& stream, ForEachCallback item_decoder, uintptr_t user) {
  LogLine(kBeginInfo, TimeFilterSize());
  return WalkStreamArray(stream, "bson", item_decoder, user, nullptr);
}

}  // namespace

bool DecodeInfoStream(const StreamBytes& stream, InfoTarget* target) {
  return WalkBsonArray(stream, &DecodeInfoItem, reinterpret_cast<uintptr_t>(target));
}

bool DecodeEventListStream(const StreamBytes& stream, std::vector<BwcEventRecord>* events) {
  return WalkBsonArray(stream, &DecodeEventListItem, reinterpret_cast<uintptr_t>(events));
}

void DecodeInfo(CBson& item, InfoTarget* target) {
  const std::string text = item.GetString("gpstime");
  // Without a "gpstime" the item's events are skipped too, unlike in DecodeEventListItem, which
  // does not read that field.
  if (text.empty()) return;
  SYSTEMTIME time{};
  ParseTimeText(text.c_str(), &time);
  // The filter on "gpstime" gates the position alone; the events below are walked either way and
  // tested by their own times.
  if (item.HasField("speed") && item.HasField("gps") && TimeInFilter(TimeKey(time))) {
    target->info.gps0 = item.GetDouble("gps.0");
    target->info.gps1 = item.GetDouble("gps.1");
    target->found = kFound;
  }
  if (HasEvents(item)) {
    item.ForEach("bwcevent", &DecodeInfoEventItem, reinterpret_cast<uintptr_t>(target), nullptr);
  }
}

void DecodeInfoEvent(CBson& item, InfoTarget* target) {
  const std::string text = item.GetString("time");
  if (text.empty()) return;
  SYSTEMTIME time{};
  ParseTimeText(text.c_str(), &time);
  if (!TimeInFilter(TimeKey(time))) return;
  // The first event with a non-zero ctype stays.
  if (target->found == kFound && target->info.ctype != 0) return;
  // A position alone does not block an event, because ctype is still 0 then. Admitted events with
  // ctypes 0, 5 and 7 leave the one with 5.
  target->found = kFound;
  target->info.ctype = item.GetInt("ctype");
  target->info.race = static_cast<uint8_t>(item.GetInt("race"));
  CopyFieldToSlot(item, "ekey", target->info.ekey);
  CopyFieldToSlot(item, "kinfo", target->info.kinfo);
  CopyFieldToSlot(item, "pid", target->info.pid);
}

void DecodeInfoItem(CBson* item, uintptr_t user) { DecodeInfo(*item, TargetOf(user)); }

void DecodeInfoEventItem(CBson* item, uintptr_t user) { DecodeInfoEvent(*item, TargetOf(user)); }

void DecodeEventListItem(CBson* item, uintptr_t user) {
  if (HasEvents(*item)) item->ForEach("bwcevent", &DecodeBwcEventItem, user, nullptr);
}

}  // namespace bbkconv
