// The pieces every legacy-record-to-C-struct mapping shares: the time, and
// a text slot copied so that a C host can read it as a string.
#ifndef BBKCONV_CAPI_FIELD_MAPPING_H_
#define BBKCONV_CAPI_FIELD_MAPPING_H_

#include <cstddef>
#include <cstring>

#include "bbkconv/bbk.h"
#include "bbkconv/system_time.h"

namespace bbkconv {

// By value: the packed legacy records hold their times unaligned.
inline bbk_time_t ToCTime(SYSTEMTIME time) {
  bbk_time_t out{};
  out.year = time.wYear;
  out.month = time.wMonth;
  out.day = time.wDay;
  out.hour = time.wHour;
  out.minute = time.wMinute;
  out.second = time.wSecond;
  out.millisecond = time.wMilliseconds;
  return out;
}

// Copies a legacy text slot into a C slot of the same size; the last byte
// stays NUL even when the legacy slot has none.
template <size_t N>
void CopyTextSlot(const char (&from)[N], char (&to)[N]) {
  std::memcpy(to, from, N);
  to[N - 1] = '\0';
}

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_FIELD_MAPPING_H_
