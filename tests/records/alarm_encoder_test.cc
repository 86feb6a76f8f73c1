/*
 * Checks how alarm records become BSON, by encoding hand-built records and comparing the result
 * with a document written out key by key. The first test runs a table of single records that vary
 * one aspect at a time from a common base made by Alarm. The second encodes two alarms into one
 * document with a shared time, and so covers the array form and the choice of that time.
 */
#include "records/alarm_encoder.h"

#include <bson/bson.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "document/bson_document.h"
#include "tests/records/document_test_util.h"
#include "tests/test_util.h"

namespace bbkconv {
namespace {

using bbkconv_test::BsonPtr;
using bbkconv_test::MakeTime;
using bbkconv_test::SameDocument;

// Fields without a parameter stay zero from the memset, which is why most expected rows show 0 for
// bj, ch, step and utf8. Text as long as the slot is copied without a terminating NUL, a state the
// full-slot case depends on.
AlarmRecord Alarm(uint16_t type, const std::string& ainfo) {
  AlarmRecord r;
  std::memset(&r, 0, sizeof(r));
  r.from = MakeTime(2016, 3, 5, 7, 8, 9);
  r.to = MakeTime(2016, 3, 5, 7, 9, 10);
  r.type = type;
  std::memcpy(r.ainfo, ainfo.data(), std::min(ainfo.size(), sizeof(r.ainfo)));
  return r;
}

TEST(AlarmDocument, HasAllEightKeysWithTheirTypes) {
  struct Case {
    const char* name;
    AlarmRecord record;
    int32_t type;
    const char* from;
    const char* to;
    int32_t bj, ch, step, utf8;
    std::string ainfo;
  };
  // The same bytes are also encoded with the flag at 0, and both cases expect identical text: the
  // flag is reported but does not alter ainfo.
  AlarmRecord utf8 = Alarm(3, "\xE6\xB8\xA9\xE5\xBA\xA6");
  utf8.utf8 = 1;
  AlarmRecord classified = Alarm(7, "x");
  classified.bj = 255;
  classified.ch = 2;
  classified.step = 128;
  AlarmRecord ignored = Alarm(1, "text");
  // Non-zero junk is needed here, since zeros that leaked into the output could be mistaken for
  // unset fields.
  std::memset(ignored.reserved165, 0xAB, sizeof(ignored.reserved165));
  ignored.from.wMilliseconds = 999;
  ignored.from.wDayOfWeek = 3;
  ignored.to.wMilliseconds = 1;
  AlarmRecord odd_time = Alarm(1, "");
  // Each field is out of range or short, and the expected text is 16-13-40 25:61:61: the year is
  // not padded and nothing is carried or clamped.
  odd_time.from = MakeTime(16, 13, 40, 25, 61, 61);
  // As long as the slot itself, so the encoder has to stop by size, not by finding a NUL.
  const std::string full(128, 'k');
  const Case cases[] = {
      {"type is unsigned", Alarm(65535, "over"), 65535, "2016-03-05 07:08:09",
       "2016-03-05 07:09:10", 0, 0, 0, 0, "over"},
      {"utf8 text stored byte for byte", utf8, 3, "2016-03-05 07:08:09", "2016-03-05 07:09:10", 0,
       0, 0, 1, "\xE6\xB8\xA9\xE5\xBA\xA6"},
      {"the same bytes with utf8 0", Alarm(3, "\xE6\xB8\xA9\xE5\xBA\xA6"), 3, "2016-03-05 07:08:09",
       "2016-03-05 07:09:10", 0, 0, 0, 0, "\xE6\xB8\xA9\xE5\xBA\xA6"},
      {"classifying values 0 to 255", classified, 7, "2016-03-05 07:08:09", "2016-03-05 07:09:10",
       255, 2, 128, 0, "x"},
      {"empty ainfo keeps its key", Alarm(2, ""), 2, "2016-03-05 07:08:09", "2016-03-05 07:09:10",
       0, 0, 0, 0, ""},
      {"ainfo filling its slot stops at the slot's end", Alarm(2, full), 2, "2016-03-05 07:08:09",
       "2016-03-05 07:09:10", 0, 0, 0, 0, full},
      {"reserved bytes, milliseconds and day of week are not read", ignored, 1,
       "2016-03-05 07:08:09", "2016-03-05 07:09:10", 0, 0, 0, 0, "text"},
      {"time fields are not range-checked", odd_time, 1, "16-13-40 25:61:61", "2016-03-05 07:09:10",
       0, 0, 0, 0, ""},
  };
  // The trace names the failing row, as all rows share the same assertion.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BsonDocument actual;
    EncodeAlarmRecord(c.record, actual.get());
    BsonPtr expected(BCON_NEW("type", BCON_INT32(c.type), "from", BCON_UTF8(c.from), "to",
                              BCON_UTF8(c.to), "bj", BCON_INT32(c.bj), "ch", BCON_INT32(c.ch),
                              "step", BCON_INT32(c.step), "utf8", BCON_INT32(c.utf8), "ainfo",
                              BCON_UTF8(c.ainfo.c_str())));
    EXPECT_TRUE(SameDocument(actual.get(), expected.get()));
  }
}

TEST(AlarmOnlyDocument, TakesItsTimeFromTheFirstRecordAndHoldsAllInOrder) {
  AlarmRecord alarms[2] = {Alarm(1, "a"), Alarm(2, "b")};
  // Differs from the first alarm's start, so the expected gpstime shows which record supplied it.
  // It also puts this start after its own end, and the expected document keeps both times as they
  // are.
  alarms[1].from = MakeTime(2016, 3, 6, 0, 0, 0);
  BsonDocument actual;
  EncodeAlarmOnlyDocument(alarms, 2, actual.get());

  BsonPtr expected(BCON_NEW(
      "gpstime", BCON_UTF8("2016-03-05 07:08:09"), "alarms", "[", "{", "type", BCON_INT32(1),
      "from", BCON_UTF8("2016-03-05 07:08:09"), "to", BCON_UTF8("2016-03-05 07:09:10"), "bj",
      BCON_INT32(0), "ch", BCON_INT32(0), "step", BCON_INT32(0), "utf8", BCON_INT32(0), "ainfo",
      BCON_UTF8("a"), "}", "{", "type", BCON_INT32(2), "from", BCON_UTF8("2016-03-06 00:00:00"),
      "to", BCON_UTF8("2016-03-05 07:09:10"), "bj", BCON_INT32(0), "ch", BCON_INT32(0), "step",
      BCON_INT32(0), "utf8", BCON_INT32(0), "ainfo", BCON_UTF8("b"), "}", "]"));
  EXPECT_TRUE(SameDocument(actual.get(), expected.get()));
}

}  // namespace
}  // namespace bbkconv
