// Small readers shared by the record decoders: a document field as a time,
// as a narrowed integer, or copied into a fixed slot.
#ifndef BBKCONV_READING_ITEM_FIELDS_H_
#define BBKCONV_READING_ITEM_FIELDS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "bbkconv/cbson.h"
#include "bbkconv/system_time.h"
#include "records/fixed_text.h"
#include "records/time_text.h"

namespace bbkconv {

// A text parsed as a time up to its first NUL; zero when empty or
// unreadable (an unreadable non-empty text is logged by ParseTimeText).
// REQUIRES: a NUL follows the text's bytes.
inline SYSTEMTIME TimeOfText(std::string_view text) {
  SYSTEMTIME time{};
  ParseTimeText(text.empty() ? "" : text.data(), &time);
  return time;
}

// The field's text parsed as a time, as TimeOfText parses it.
inline SYSTEMTIME TimeField(CBson& item, const char* name) {
  return TimeOfText(item.GetString(name));
}

// A double truncated toward zero; out-of-range values saturate instead of
// being undefined.
inline int64_t TruncatedDouble(double value) {
  if (!(value == value)) return 0;  // NaN
  if (value >= 9.2233720368547758e18) return INT64_MAX;
  if (value <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<int64_t>(value);
}

template <size_t N>
void CopyFieldToSlot(CBson& item, const char* name, char (&slot)[N]) {
  CopyToSlot(item.GetString(name), slot);
}

}  // namespace bbkconv

#endif  // BBKCONV_READING_ITEM_FIELDS_H_
