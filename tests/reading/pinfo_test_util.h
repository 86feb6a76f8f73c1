// PinfoRecord values for the reading tests: built field by field, and shown
// whole so that a mismatch names the field.
#ifndef BBKCONV_TESTS_READING_PINFO_TEST_UTIL_H_
#define BBKCONV_TESTS_READING_PINFO_TEST_UTIL_H_

#include <bbkconv/pinfo_record.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace bbkconv_test {

// Every field; pid and cid are copied up to 16 bytes, without a NUL when
// that long.
inline PinfoRecord Pinfo(int kind, const std::string& pid, const std::string& cid, int mk, int pt,
                         int at, int cat, int ra, int esec, const SYSTEMTIME& time) {
  PinfoRecord r;
  std::memset(&r, 0, sizeof(r));
  std::memcpy(r.pid, pid.data(), pid.size() < 16 ? pid.size() : 16);
  std::memcpy(r.cid, cid.data(), cid.size() < 16 ? cid.size() : 16);
  r.kind = static_cast<int8_t>(kind);
  r.mk = static_cast<int8_t>(mk);
  r.pt = static_cast<int8_t>(pt);
  r.at = static_cast<int8_t>(at);
  r.cat = static_cast<uint8_t>(cat);
  r.ra = static_cast<uint8_t>(ra);
  r.esec = static_cast<uint16_t>(esec);
  r.time = time;
  return r;
}

inline std::string Describe(const PinfoRecord& r) {
  char text[256];
  std::snprintf(text, sizeof(text),
                "kind %d pid '%.16s' cid '%.16s' mk %d pt %d at %d cat %d ra %d esec %d "
                "time %d-%d-%d(%d) %d:%d:%d.%d",
                r.kind, r.pid, r.cid, r.mk, r.pt, r.at, r.cat, r.ra, r.esec, r.time.wYear,
                r.time.wMonth, r.time.wDay, r.time.wDayOfWeek, r.time.wHour, r.time.wMinute,
                r.time.wSecond, r.time.wMilliseconds);
  // Every non-zero byte of the two text slots, so bytes after a NUL count.
  std::string all(text);
  const unsigned char* slots = reinterpret_cast<const unsigned char*>(&r);
  for (size_t i = 0; i < sizeof(r.pid) + sizeof(r.cid); ++i) {
    const unsigned char c = slots[i];
    if (c == 0) continue;
    char hex[8];
    std::snprintf(hex, sizeof(hex), " @%zu=%02x", i, c);
    all += hex;
  }
  return all;
}

inline std::vector<std::string> Describe(const std::vector<PinfoRecord>& records) {
  std::vector<std::string> all;
  for (const PinfoRecord& r : records) all.push_back(Describe(r));
  return all;
}

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_READING_PINFO_TEST_UTIL_H_
