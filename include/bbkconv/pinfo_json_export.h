// Personnel data that arrives as pinfo JSON, read straight into PinfoRecord
// values:
//   {"pinfo": [{"pid", "lgt", "lot", "ca": [{"t", "cid", "mk", "pt", "at",
//               "cat", "ra", "esec"}...]}...]}
#ifndef BBKCONV_PINFO_JSON_EXPORT_H_
#define BBKCONV_PINFO_JSON_EXPORT_H_

#include <cstdint>
#include <vector>

#include "bbkconv/export.h"
#include "bbkconv/pinfo_record.h"

// Appends to **out, for each duty entry, a login record (kind 1, pt and at
// 255), one record per ca item whose "t" is later than that of the last
// accepted item (across entries), and a logout record (kind 2, pt and at
// 255), each with the entry's "pid". Records whose time is not valid (year
// above 1980, month 1 to 12, day 1 to 32, hour, minute and second in range)
// are left out; an entry whose logout time is not valid and which has no ca
// items keeps no login record either. Texts fill their 16-byte slots, without
// a NUL when 16 or more bytes long. length is only logged. Returns true when
// the text was read, whatever it yielded; false, with the vector as it was,
// when mode is not 1, json, out or *out is null, the text is not JSON, or an
// integer member that is read cannot be converted to an integer.
BBKCONV_API bool ConvertJsonBuffToBlackBoxStruct(const char* json, int32_t length,
                                                 std::vector<PinfoRecord>** out, int32_t mode);

#endif  // BBKCONV_PINFO_JSON_EXPORT_H_
