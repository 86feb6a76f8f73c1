/*
 * Tests an event's time against the calling thread's active filter before it reads the other
 * fields, so a rejected item appends nothing. The callback form keeps the record on its stack and
 * appends a copy.
 */
#include "reading/bwc_event_decoder.h"

#include <cstring>
#include <string>
#include <vector>

#include "reading/decoding_state.h"
#include "reading/item_fields.h"

namespace bbkconv {

bool DecodeBwcEventRecord(CBson& item, BwcEventRecord* record) {
  std::memset(record, 0, sizeof(*record));
  const std::string text = item.GetString("time");
  if (text.empty()) return false;
  SYSTEMTIME time{};
  ParseTimeText(text.c_str(), &time);
  // An unreadable time stays zero and gives key 0, which passes only when the filter is empty or a
  // range holds 0.
  if (!TimeInFilter(TimeKey(time))) return false;
  record->time = time;
  record->ctype = static_cast<uint32_t>(item.GetInt("ctype"));
  // The narrowing casts keep the low bits, so a race of 257 is stored as 1.
  record->race = static_cast<uint8_t>(item.GetInt("race"));
  record->mtype = static_cast<uint16_t>(item.GetInt("mtype"));
  record->stype = static_cast<uint16_t>(item.GetInt("stype"));
  CopyFieldToSlot(item, "pid", record->pid);
  CopyFieldToSlot(item, "bwcs", record->bwcs);
  CopyFieldToSlot(item, "mdvrs", record->mdvrs);
  CopyFieldToSlot(item, "vehicle", record->vehicle);
  CopyFieldToSlot(item, "did", record->did);
  CopyFieldToSlot(item, "ekey", record->ekey);
  CopyFieldToSlot(item, "kinfo", record->kinfo);
  return true;
}

void DecodeBwcEventItem(CBson* item, uintptr_t user) {
  BwcEventRecord record;
  if (DecodeBwcEventRecord(*item, &record)) {
    reinterpret_cast<std::vector<BwcEventRecord>*>(user)->push_back(record);
  }
}

}  // namespace bbkconv
