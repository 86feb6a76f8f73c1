/*
 * Extracts camera events by nested callbacks over the library's document accessor.
 * ReadMainStreamEvents walks the "bson" array, ReadFirstItem handles one element and halts the
 * walk, and DecodeEvent turns each "bwcevent" entry into a record. State passes through the
 * integer user argument as a pointer to locals or to the caller's vector.
 */
#include "main_stream_events.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "bbkconv/cbson.h"
#include "fixed_text.h"
#include "time_text.h"

namespace bbkconv {
namespace tools {
namespace {

// Bundles the two pointers ReadFirstItem needs, as a callback gets only one user value.
struct FirstItem {
  std::vector<BwcEventRecord>* events;
  uint8_t* stop;
};

// N is deduced from the array, so the size always matches the field of the record.
template <size_t N>
void CopyField(const CBson& item, const char* name, char (&slot)[N]) {
  CopyToSlot(item.GetString(name), slot);
}

// The fields as the library's camera-event decoder maps them.
void DecodeEvent(CBson* item, uintptr_t user) {
  const std::string text = item->GetString("time");
  if (text.empty()) return;
  BwcEventRecord record;
  // Zeroes the whole record, so bytes that no field below writes are 0.
  std::memset(&record, 0, sizeof(record));
  SYSTEMTIME time;
  ParseTimeText(text, &time);
  record.time = time;
  record.ctype = static_cast<uint32_t>(item->GetInt("ctype"));
  // The casts keep the low bits only: a stored race of 257 becomes 1.
  record.race = static_cast<uint8_t>(item->GetInt("race"));
  record.mtype = static_cast<uint16_t>(item->GetInt("mtype"));
  record.stype = static_cast<uint16_t>(item->GetInt("stype"));
  CopyField(*item, "pid", record.pid);
  CopyField(*item, "bwcs", record.bwcs);
  CopyField(*item, "mdvrs", record.mdvrs);
  CopyField(*item, "vehicle", record.vehicle);
  CopyField(*item, "did", record.did);
  CopyField(*item, "ekey", record.ekey);
  CopyField(*item, "kinfo", record.kinfo);
  reinterpret_cast<std::vector<BwcEventRecord>*>(user)->push_back(record);
}

void ReadFirstItem(CBson* item, uintptr_t user) {
  auto* first = reinterpret_cast<FirstItem*>(user);
  if (item->HasField("bwcevent")) {
    item->ForEach("bwcevent", &DecodeEvent, reinterpret_cast<uintptr_t>(first->events), nullptr);
  }
  *first->stop = 1;
}

}  // namespace

void ReadMainStreamEvents(const bson_t* stream, std::vector<BwcEventRecord>* events) {
  std::unique_ptr<CBson> accessor(CreateBson());
  if (accessor == nullptr || !accessor->LoadBuffer(bson_get_data(stream), 0)) return;
  uint8_t stop = 0;
  FirstItem first{events, &stop};
  accessor->ForEach("bson", &ReadFirstItem, reinterpret_cast<uintptr_t>(&first), &stop);
}

}  // namespace tools
}  // namespace bbkconv
