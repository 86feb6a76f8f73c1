// HeaderInfo: the header texts of a black-box file as the host hands them to
// the writers and receives them from the readers. Text slots only, no gaps;
// the 309-byte layout is frozen.

#ifndef BBKCONV_HEADER_INFO_H_
#define BBKCONV_HEADER_INFO_H_

#include <cstddef>
#include <cstdint>

// Every slot holds a byte string that ends at its first NUL inside the slot.
// The writers read the slots and never modify the structure.
struct HeaderInfo {
  char terminalId[24];     // recorder identifier, header key "terid"
  char cmp[24];            // device text, header key "cmp"
  char lce[16];            // device text, header key "lce"
  char dbv[40];            // device text, header key "dbv"
  char dmcu[40];           // device text, header key "dmcu"
  char inputNames[9][16];  // names of inputs 1 to 9 in input order, key "io"
  char bwcId[21];          // camera id, key "bwc"; only the 1.1.0 writer reads it
};
static_assert(sizeof(HeaderInfo) == 309, "HeaderInfo is a 309-byte host layout");
static_assert(offsetof(HeaderInfo, terminalId) == 0);
static_assert(offsetof(HeaderInfo, cmp) == 24);
static_assert(offsetof(HeaderInfo, lce) == 48);
static_assert(offsetof(HeaderInfo, dbv) == 64);
static_assert(offsetof(HeaderInfo, dmcu) == 104);
static_assert(offsetof(HeaderInfo, inputNames) == 144);
static_assert(offsetof(HeaderInfo, bwcId) == 288);

#endif  // BBKCONV_HEADER_INFO_H_
