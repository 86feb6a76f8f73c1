/*
 * Checks how camera event records become BSON, both singly and as a group under one shared time.
 * Event and Put build the input in fixed-size character slots, and ExpectedEvent builds the
 * matching document from plain values, so a case states its input and its output separately. The
 * year is padded to four digits inside an event but not in the group's gpstime, and the tests
 * cover both forms.
 */
#include "records/bwc_event_encoder.h"

#include <bson/bson.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "document/bson_document.h"
#include "tests/records/document_test_util.h"

namespace bbkconv {
namespace {

using bbkconv_test::BsonPtr;
using bbkconv_test::SameDocument;

// N is deduced from the slot, so the copy can't run past it. Longer text is cut, and text of
// exactly N bytes leaves no NUL; shorter text relies on the slot having been zeroed before.
template <size_t N>
void Put(const std::string& text, char (&slot)[N]) {
  std::memcpy(slot, text.data(), std::min(text.size(), N));
}

// The memset makes the unset codes 0 and the other texts empty, which the expected rows count on.
BwcEventRecord Event(uint16_t year, const std::string& pid) {
  BwcEventRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time.wYear = year;
  r.time.wMonth = 3;
  r.time.wDay = 5;
  r.time.wHour = 7;
  r.time.wMinute = 8;
  r.time.wSecond = 9;
  Put(pid, r.pid);
  return r;
}

// Filled by position in the table, so the member order matters; an empty pair of braces gives
// seven empty texts.
struct Texts {
  std::string pid, bwcs, mdvrs, vehicle, did, ekey, kinfo;
};

BsonPtr ExpectedEvent(const char* time, int32_t race, int32_t mtype, int32_t stype, int32_t ctype,
                      const Texts& t) {
  return BsonPtr(BCON_NEW("time", BCON_UTF8(time), "race", BCON_INT32(race), "mtype",
                          BCON_INT32(mtype), "stype", BCON_INT32(stype), "ctype", BCON_INT32(ctype),
                          "pid", BCON_UTF8(t.pid.c_str()), "bwcs", BCON_UTF8(t.bwcs.c_str()),
                          "mdvrs", BCON_UTF8(t.mdvrs.c_str()), "vehicle",
                          BCON_UTF8(t.vehicle.c_str()), "did", BCON_UTF8(t.did.c_str()), "ekey",
                          BCON_UTF8(t.ekey.c_str()), "kinfo", BCON_UTF8(t.kinfo.c_str())));
}

TEST(BwcEventDocument, HasAllTwelveKeysWithTheirTypes) {
  struct Case {
    const char* name;
    BwcEventRecord record;
    const char* time;
    int32_t race, mtype, stype, ctype;
    Texts texts;
  };
  BwcEventRecord codes = Event(2016, "P1");
  // The largest values of each width: race and mtype keep theirs, while ctype has 32 bits and
  // comes out as -1 in an int32.
  codes.race = 255;
  codes.mtype = 65535;
  codes.stype = 2;
  codes.ctype = 4294967295u;
  BwcEventRecord texts = Event(2016, "person");
  Put("cam", texts.bwcs);
  Put("mdvr", texts.mdvrs);
  Put("bus 7", texts.vehicle);
  Put("device", texts.did);
  Put("key", texts.ekey);
  Put("info", texts.kinfo);
  // Every slot filled to its end, with no NUL: each text stops at its slot.
  BwcEventRecord full = Event(2016, std::string(32, 'p'));
  Put(std::string(16, 'b'), full.bwcs);
  Put(std::string(16, 'm'), full.mdvrs);
  Put(std::string(16, 'v'), full.vehicle);
  Put(std::string(32, 'd'), full.did);
  Put(std::string(64, 'e'), full.ekey);
  Put(std::string(160, 'k'), full.kinfo);
  BwcEventRecord ignored = Event(2016, "");
  ignored.time.wMilliseconds = 999;
  ignored.time.wDayOfWeek = 6;
  // Empty texts are still expected as keys with empty strings, so a reader finds all twelve keys
  // in any event.
  const Case cases[] = {
      {"codes: ctype 2^32 - 1 appears as -1, mtype stays unsigned",
       codes,
       "2016-03-05 07:08:09",
       255,
       65535,
       2,
       -1,
       {"P1", "", "", "", "", "", ""}},
      {"texts",
       texts,
       "2016-03-05 07:08:09",
       0,
       0,
       0,
       0,
       {"person", "cam", "mdvr", "bus 7", "device", "key", "info"}},
      {"all texts empty keep their keys", Event(2016, ""), "2016-03-05 07:08:09", 0, 0, 0, 0, {}},
      {"year padded to four digits", Event(16, ""), "0016-03-05 07:08:09", 0, 0, 0, 0, {}},
      {"slots without NUL stop at their ends",
       full,
       "2016-03-05 07:08:09",
       0,
       0,
       0,
       0,
       {std::string(32, 'p'), std::string(16, 'b'), std::string(16, 'm'), std::string(16, 'v'),
        std::string(32, 'd'), std::string(64, 'e'), std::string(160, 'k')}},
      {"milliseconds and day of week are not rendered",
       ignored,
       "2016-03-05 07:08:09",
       0,
       0,
       0,
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BsonDocument actual;
    // Encodes into a fresh document for each row, so nothing carries over between cases.
    EncodeBwcEvent(c.record, actual.get());
    BsonPtr expected = ExpectedEvent(c.time, c.race, c.mtype, c.stype, c.ctype, c.texts);
    EXPECT_TRUE(SameDocument(actual.get(), expected.get()));
  }
}

TEST(BwcOnlyDocument, TakesTheUnpaddedTimeOfTheFirstEvent) {
  // Year 16 has two digits, which makes the padded and unpadded forms differ; a four-digit year
  // would look the same in both. The second event's year differs too, so it can't be mistaken for
  // the source of gpstime.
  BwcEventRecord events[2] = {Event(16, "A"), Event(2017, "B")};
  BsonDocument actual;
  EncodeBwcOnlyDocument(events, 2, actual.get());

  BsonPtr first = ExpectedEvent("0016-03-05 07:08:09", 0, 0, 0, 0, {"A", "", "", "", "", "", ""});
  BsonPtr second = ExpectedEvent("2017-03-05 07:08:09", 0, 0, 0, 0, {"B", "", "", "", "", "", ""});
  // The same moment appears as 16-03-05 here and as 0016-03-05 inside the first event.
  BsonPtr expected(BCON_NEW("gpstime", BCON_UTF8("16-03-05 07:08:09"), "bwcevent", "[",
                            BCON_DOCUMENT(first.get()), BCON_DOCUMENT(second.get()), "]"));
  EXPECT_TRUE(SameDocument(actual.get(), expected.get()));
}

}  // namespace
}  // namespace bbkconv
