/*
 * Encodes arrays of PinfoRecord and compares the result byte for byte with BSON assembled by hand.
 * Factories at the top make login, logout, mark and case records, and matching builders make the
 * entries those records should produce; Array and Pinfo then wrap entries into duty documents and
 * the outer pinfo array. Because bytes are compared, expected keys must be appended in the order
 * the encoder writes them and with the same number types. Appending copies a document into its
 * parent, so inner and outer documents are owned and freed separately.
 */
#include "records/pinfo_encoder.h"

#include <bson/bson.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/bson_document.h"
#include "tests/records/document_test_util.h"

namespace bbkconv {
namespace {

using bbkconv_test::BsonPtr;
using bbkconv_test::SameDocument;

// The common base of the record factories. Zeroing comes first so that unset fields and padding
// are defined; pt and at then become -1, and with at -1 and an empty cid the record yields no case
// entry. A pid as long as its slot or longer fills it and leaves no NUL. Minutes and seconds stay
// 0, which At relies on.
PinfoRecord Record(int8_t kind, const std::string& pid, uint16_t hour) {
  PinfoRecord r;
  std::memset(&r, 0, sizeof(r));
  std::memcpy(r.pid, pid.data(), std::min(pid.size(), sizeof(r.pid)));
  r.kind = kind;
  r.pt = -1;
  r.at = -1;
  r.time.wYear = 2016;
  r.time.wMonth = 3;
  r.time.wDay = 5;
  r.time.wHour = hour;
  return r;
}
PinfoRecord Login(const std::string& pid, uint16_t hour) { return Record(1, pid, hour); }
PinfoRecord Logout(const std::string& pid, uint16_t hour) { return Record(2, pid, hour); }
// Kind 0 is neither login nor logout. pt and at keep their -1, so the record gives a mark entry
// and no case entry.
PinfoRecord Mark(int8_t mk, uint16_t hour) {
  PinfoRecord r = Record(0, "", hour);
  r.mk = mk;
  return r;
}
// cat, ra and esec are fixed at 5, 6 and 300, the values CaseEntry expects.
PinfoRecord Case(const std::string& cid, int8_t pt, int8_t at, uint16_t hour) {
  PinfoRecord r = Record(0, "", hour);
  std::memcpy(r.cid, cid.data(), std::min(cid.size(), sizeof(r.cid)));
  r.pt = pt;
  r.at = at;
  r.cat = 5;
  r.ra = 6;
  r.esec = 300;
  return r;
}
// Lays case values over a finished record, keeping its kind, time and mk, so one record can be a
// logout or a mark and a case at once. It works on its own copy of r.
PinfoRecord WithCase(PinfoRecord r, const std::string& cid) {
  std::memcpy(r.cid, cid.data(), std::min(cid.size(), sizeof(r.cid)));
  r.pt = 0;
  r.at = 1;
  r.cat = 5;
  r.ra = 6;
  r.esec = 300;
  return r;
}

// Time texts of the records above, and entries as the encoder writes them.
std::string At(int hour) {
  // The text takes 19 characters and a NUL for a two-digit hour.
  char text[32];
  std::snprintf(text, sizeof(text), "2016-03-05 %02d:00:00", hour);
  return text;
}
BsonPtr MarkEntry(int hour, int32_t mk) {
  // The temporary string from At lives until the end of the full expression, which is long enough
  // for BCON_NEW to copy its text.
  return BsonPtr(BCON_NEW("t", BCON_UTF8(At(hour).c_str()), "mk", BCON_INT32(mk)));
}
// The cat 5, ra 6, esec 300 of Case(); pt is left out when 0.
BsonPtr CaseEntry(int hour, const char* cid, int32_t pt, int32_t at) {
  // Built in steps because pt is optional but belongs between cid and at; appending it last would
  // give the same values in a different byte order and fail the comparison.
  BsonPtr entry(BCON_NEW("t", BCON_UTF8(At(hour).c_str()), "cid", BCON_UTF8(cid)));
  if (pt != 0) BCON_APPEND(entry.get(), "pt", BCON_INT32(pt));
  BCON_APPEND(entry.get(), "at", BCON_INT32(at), "cat", BCON_INT32(5), "ra", BCON_INT32(6), "esec",
              BCON_INT32(300));
  return entry;
}
// A document pointer in a container (bson_t's alignment attribute would be
// dropped from a template argument).
struct DocRef {
  // Holds a borrowed pointer, so the document must stay alive until Array has copied it.
  DocRef(const bson_t* d) : doc(d) {}  // NOLINT: implicit by intent
  const bson_t* doc;
};
BsonPtr Array(const std::vector<DocRef>& docs) {
  BsonPtr array(bson_new());
  // BSON stores an array as a document keyed "0", "1", "2" and so on, so the keys are the decimal
  // positions in ascending order.
  for (size_t i = 0; i < docs.size(); ++i) {
    bson_append_document(array.get(), std::to_string(i).c_str(), -1, docs[i].doc);
  }
  return array;
}
// The outer document has the single key pinfo; with no duties it still holds an empty array.
BsonPtr Pinfo(const std::vector<DocRef>& duties) {
  BsonPtr array = Array(duties);
  return BsonPtr(BCON_NEW("pinfo", BCON_ARRAY(array.get())));
}

// Passes the records as pointer and count. An empty vector gives count 0, for which the tests
// expect an empty pinfo array.
BsonPtr Encode(const std::vector<PinfoRecord>& records) {
  BsonPtr doc(bson_new());
  EncodePinfoRecords(records.data(), records.size(), doc.get());
  return doc;
}

// The expected documents are built from the inside out: entries, then ca arrays, then duty
// documents. The table pairs them with the record sequences that should produce them.
TEST(PinfoDocument, GroupsRecordsIntoDutyDocumentsOfEachShape) {
  // The trailing underscore matters: a local type named Case would hide the factory function Case,
  // which this test calls.
  struct Case_ {
    const char* name;
    std::vector<PinfoRecord> records;
    BsonPtr expected;
  };
  BsonPtr empty = Array({});
  BsonPtr case9 = CaseEntry(9, "C1", 0, 1);
  BsonPtr mark9 = MarkEntry(9, 1);
  // An at of 0 is written as 2, while an at of 1 is written as 1.
  BsonPtr blank9 = CaseEntry(9, "", 0, 2);
  BsonPtr case17 = CaseEntry(17, "C2", 0, 1);
  BsonPtr mark9_3 = MarkEntry(9, 3);
  BsonPtr pt_negative = CaseEntry(9, "X", -3, 1);
  // A login record's pt of -1 is not 0, so it is written.
  BsonPtr login_case(BCON_NEW("t", BCON_UTF8(At(8).c_str()), "cid", BCON_UTF8(""), "pt",
                              BCON_INT32(-1), "at", BCON_INT32(2), "cat", BCON_INT32(0), "ra",
                              BCON_INT32(0), "esec", BCON_INT32(0)));
  BsonPtr ca_case9 = Array({case9.get()});
  BsonPtr ca_mark9 = Array({mark9.get()});
  BsonPtr ca_blank9 = Array({blank9.get()});
  BsonPtr ca_case17 = Array({case17.get()});
  BsonPtr ca_mark_then_case = Array({mark9_3.get(), case9.get()});
  BsonPtr ca_pt = Array({pt_negative.get()});
  BsonPtr ca_login_case = Array({login_case.get()});

  BsonPtr login_logout(BCON_NEW("pid", BCON_UTF8("A"), "lgt", BCON_UTF8(At(8).c_str()), "lot",
                                BCON_UTF8(At(17).c_str()), "pid2", BCON_UTF8("A"), "ca",
                                BCON_ARRAY(ca_case9.get())));
  // There is no ca key here: a login period without a logout has none while no entry has been
  // written so far. In login_b_empty_ca an earlier mark makes even B's empty period carry one.
  BsonPtr login_a(
      BCON_NEW("pid", BCON_UTF8("A"), "lgt", BCON_UTF8(At(8).c_str()), "lot", BCON_UTF8("")));
  BsonPtr login_b(
      BCON_NEW("pid", BCON_UTF8("B"), "lgt", BCON_UTF8(At(10).c_str()), "lot", BCON_UTF8("")));
  BsonPtr outside_mark(BCON_NEW("pid", BCON_UTF8(""), "lgt", BCON_UTF8(""), "lot", BCON_UTF8(""),
                                "ca", BCON_ARRAY(ca_mark9.get())));
  // A logout with no open login writes neither pid nor lgt, just lot, pid2 and an empty ca.
  BsonPtr logout_only(BCON_NEW("lot", BCON_UTF8(At(17).c_str()), "pid2", BCON_UTF8("A"), "ca",
                               BCON_ARRAY(empty.get())));
  BsonPtr outside_blank(BCON_NEW("pid", BCON_UTF8(""), "lgt", BCON_UTF8(""), "lot", BCON_UTF8(""),
                                 "ca", BCON_ARRAY(ca_blank9.get())));
  BsonPtr outside_mark_case(BCON_NEW("pid", BCON_UTF8(""), "lgt", BCON_UTF8(""), "lot",
                                     BCON_UTF8(""), "ca", BCON_ARRAY(ca_mark_then_case.get())));
  // A logout brings a ca array even when the period has no entries, unlike the open periods of
  // login_a and login_b.
  BsonPtr logged_out_empty(BCON_NEW("pid", BCON_UTF8("A"), "lgt", BCON_UTF8(At(8).c_str()), "lot",
                                    BCON_UTF8(At(17).c_str()), "pid2", BCON_UTF8("A"), "ca",
                                    BCON_ARRAY(empty.get())));
  // A case carried by the logout record itself is added after the period has closed, so it lands
  // in a new one whose pid, lgt and lot are empty.
  BsonPtr outside_case17(BCON_NEW("pid", BCON_UTF8(""), "lgt", BCON_UTF8(""), "lot", BCON_UTF8(""),
                                  "ca", BCON_ARRAY(ca_case17.get())));
  BsonPtr login_a_mark(BCON_NEW("pid", BCON_UTF8("A"), "lgt", BCON_UTF8(At(8).c_str()), "lot",
                                BCON_UTF8(""), "ca", BCON_ARRAY(ca_mark9.get())));
  BsonPtr login_b_empty_ca(BCON_NEW("pid", BCON_UTF8("B"), "lgt", BCON_UTF8(At(10).c_str()), "lot",
                                    BCON_UTF8(""), "ca", BCON_ARRAY(empty.get())));
  BsonPtr login_a_pt(BCON_NEW("pid", BCON_UTF8("A"), "lgt", BCON_UTF8(At(8).c_str()), "lot",
                              BCON_UTF8(""), "ca", BCON_ARRAY(ca_pt.get())));
  BsonPtr login_with_case(BCON_NEW("pid", BCON_UTF8("A"), "lgt", BCON_UTF8(At(8).c_str()), "lot",
                                   BCON_UTF8(""), "ca", BCON_ARRAY(ca_login_case.get())));
  // The 19 characters given to Login are cut to the 16 that fit in pid, with no NUL behind them,
  // so the encoder has to stop at the end of the slot.
  BsonPtr full_pid(BCON_NEW("pid", BCON_UTF8("0123456789abcdef"), "lgt", BCON_UTF8(At(8).c_str()),
                            "lot", BCON_UTF8("")));

  // Year 0 makes the encoder pass over a record: this login opens no period and the logout closes
  // none, so the mark between them is still outside any login.
  PinfoRecord year_zero_login = Login("Z", 7);
  year_zero_login.time.wYear = 0;
  PinfoRecord year_zero_logout = Logout("Z", 7);
  year_zero_logout.time.wYear = 0;
  PinfoRecord login_at_zero = Login("A", 8);
  login_at_zero.at = 0;
  // These two differ in at alone: 0 makes a case entry even though cid is empty, and -1 makes
  // none.
  PinfoRecord blank = Case("", 0, 0, 9);
  PinfoRecord not_a_case = Case("", 0, -1, 9);
  // Keeps mk 3 under the case values, so one record gives two entries, the mark before the case.
  const PinfoRecord mark_and_case = WithCase(Mark(3, 9), "C1");

  // A plain array, because Case_ owns a move-only BsonPtr and the initializer list of a
  // std::vector would have to copy it.
  const Case_ cases[] = {
      {"login, case, logout",
       {Login("A", 8), Case("C1", 0, 1, 9), Logout("A", 17)},
       Pinfo({login_logout.get()})},
      {"login, login, end: no ca",
       {Login("A", 8), Login("B", 10)},
       Pinfo({login_a.get(), login_b.get()})},
      {"a mark before any login", {Mark(1, 9)}, Pinfo({outside_mark.get()})},
      {"a logout without login", {Logout("A", 17)}, Pinfo({logout_only.get()})},
      {"a record with at 0 is a case", {blank}, Pinfo({outside_blank.get()})},
      {"at -1 and nothing else is no entry", {not_a_case}, Pinfo({})},
      {"mark then case from one record", {mark_and_case}, Pinfo({outside_mark_case.get()})},
      {"a logout's case goes to the next period",
       {Login("A", 8), WithCase(Logout("A", 17), "C2")},
       Pinfo({logged_out_empty.get(), outside_case17.get()})},
      {"records of year 0 have no effect",
       {year_zero_login, Mark(1, 9), year_zero_logout},
       Pinfo({outside_mark.get()})},
      {"entries keep later periods carrying ca",
       {Login("A", 8), Mark(1, 9), Login("B", 10)},
       Pinfo({login_a_mark.get(), login_b_empty_ca.get()})},
      {"pt written when not 0, even negative",
       {Login("A", 8), Case("X", -3, 1, 9)},
       Pinfo({login_a_pt.get()})},
      {"a login with at 0 opens a period with a case",
       {login_at_zero},
       Pinfo({login_with_case.get()})},
      {"entries outside login, then a login period",
       {Mark(1, 9), Login("A", 8), Logout("A", 17)},
       Pinfo({outside_mark.get(), logged_out_empty.get()})},
      {"a pid filling its slot stops at its end",
       {Login("0123456789abcdefXYZ", 8)},
       Pinfo({full_pid.get()})},
      {"no records", {}, Pinfo({})},
  };
  for (const Case_& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(SameDocument(Encode(c.records).get(), c.expected.get()));
  }
}

// cat and ra are reinterpreted as signed bytes, so 255 is written as -1 and 128 as -128, while
// esec is wider and keeps 65535.
TEST(PinfoDocument, WritesCaseValuesAsSignedBytes) {
  PinfoRecord r = Case("C", 0, 1, 9);
  r.cat = 255;
  r.ra = 128;
  r.esec = 65535;
  BsonPtr entry(BCON_NEW("t", BCON_UTF8(At(9).c_str()), "cid", BCON_UTF8("C"), "at", BCON_INT32(1),
                         "cat", BCON_INT32(-1), "ra", BCON_INT32(-128), "esec", BCON_INT32(65535)));
  BsonPtr ca = Array({entry.get()});
  BsonPtr duty(BCON_NEW("pid", BCON_UTF8(""), "lgt", BCON_UTF8(""), "lot", BCON_UTF8(""), "ca",
                        BCON_ARRAY(ca.get())));
  EXPECT_TRUE(SameDocument(Encode({r}).get(), Pinfo({duty.get()}).get()));
}

// The fill variant changes the caller's records in place. A cat of 0 in a case record becomes 255
// and is written as -1; the ra of 7 isn't 0 and stays.
TEST(PinfoDocument, FillOptionRewritesZeroCatAndRaOfCaseRecordsOnly) {
  PinfoRecord with_case = Case("C", 0, 1, 9);
  with_case.cat = 0;
  with_case.ra = 7;
  PinfoRecord mark_only = Mark(1, 10);  // no case entry: left as it is
  const std::vector<PinfoRecord> original = {with_case, mark_only};

  std::vector<PinfoRecord> filled = original;
  BsonPtr with_fill(bson_new());
  EncodePinfoRecordsWithFill(filled.data(), filled.size(), with_fill.get());
  EXPECT_EQ(filled[0].cat, 255);
  EXPECT_EQ(filled[0].ra, 7);
  // The mark record also has cat and ra 0, so this comparison shows that the zero values alone
  // don't trigger the fill.
  EXPECT_EQ(std::memcmp(&filled[1], &original[1], sizeof(PinfoRecord)), 0);

  std::vector<PinfoRecord> untouched = original;
  BsonPtr without_fill(bson_new());
  EncodePinfoRecords(untouched.data(), untouched.size(), without_fill.get());
  // The plain encoder must leave its input as it was, so both records are compared whole.
  EXPECT_EQ(std::memcmp(untouched.data(), original.data(), 2 * sizeof(PinfoRecord)), 0);

  struct Written {
    const char* name;
    // Borrowed from with_fill and without_fill, which outlive the loop.
    const bson_t* doc;
    int32_t cat;
  };
  for (const Written& w : {Written{"with fill", with_fill.get(), -1},
                           Written{"without fill", without_fill.get(), 0}}) {
    SCOPED_TRACE(w.name);
    const int32_t cat = w.cat;
    const bson_t* doc = w.doc;
    // CaseEntry fixes cat at 5 and ra at 6, so this entry is spelled out. The same cat of 0 is
    // expected as -1 with the fill and as 0 without it.
    BsonPtr case_entry(BCON_NEW("t", BCON_UTF8(At(9).c_str()), "cid", BCON_UTF8("C"), "at",
                                BCON_INT32(1), "cat", BCON_INT32(cat), "ra", BCON_INT32(7), "esec",
                                BCON_INT32(300)));
    BsonPtr mark_entry = MarkEntry(10, 1);
    BsonPtr ca = Array({case_entry.get(), mark_entry.get()});
    BsonPtr duty(BCON_NEW("pid", BCON_UTF8(""), "lgt", BCON_UTF8(""), "lot", BCON_UTF8(""), "ca",
                          BCON_ARRAY(ca.get())));
    EXPECT_TRUE(SameDocument(doc, Pinfo({duty.get()}).get()));
  }
}

}  // namespace
}  // namespace bbkconv
