// Sample records shared by the writer tests, with the documents the
// writers must make of them.
#ifndef BBKCONV_TESTS_WRITING_RECORD_SAMPLES_H_
#define BBKCONV_TESTS_WRITING_RECORD_SAMPLES_H_

#include <bbkconv/bbkconv.h>

#include <cstring>
#include <string>

#include "tests/test_util.h"

namespace bbkconv_test {

// The voltage counts only with its valid flag, so both are set together. The second is stored as
// given and should stay below 60.
inline CompactStatusRecord CompactSample(uint16_t second, float voltage) {
  CompactStatusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = MakeTime(2016, 3, 5, 7, 8, second);
  r.voltageValid = 1;
  r.voltage = voltage;
  return r;
}

// An alarm at 06:00:00 of the sample day.
inline AlarmRecord Alarm(uint16_t type) {
  // Zeroing gives the zeros and the empty ainfo that AlarmDoc spells out, so a field set here must
  // change there too.
  AlarmRecord r;
  std::memset(&r, 0, sizeof(r));
  r.from = MakeTime(2016, 3, 5, 6, 0, 0);
  r.to = r.from;
  r.type = type;
  return r;
}

// Pairs with Alarm of the same type, whose from and to are the same moment.
inline std::string AlarmDoc(uint16_t type) {
  return R"({"type": )" + std::to_string(type) +
         R"(, "from": "2016-03-05 06:00:00", "to": "2016-03-05 06:00:00", "bj": 0, "ch": 0, "step": 0, "utf8": 0, "ainfo": ""})";
}

inline BwcEventRecord EventAt(const SYSTEMTIME& time, uint8_t race) {
  BwcEventRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = time;
  r.race = race;
  return r;
}

// The time is passed as text, not derived from the record, so the caller must match it to
// EventAt's time: year 16 is written 0016.
inline std::string EventDocAt(const std::string& time_text, int race) {
  return R"({"time": ")" + time_text + R"(", "race": )" + std::to_string(race) +
         R"(, "mtype": 0, "stype": 0, "ctype": 0, "pid": "", "bwcs": "", "mdvrs": "", "vehicle": "", "did": "", "ekey": "", "kinfo": ""})";
}

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_WRITING_RECORD_SAMPLES_H_
