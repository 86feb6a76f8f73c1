// ConvertJsonBuffToBlackBoxStruct through the export: the records of each
// duty entry, the time rules, and the failures that leave the host's vector
// as it was.
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/reading/pinfo_test_util.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::Describe;
using bbkconv_test::LogCapture;
using bbkconv_test::MakeTime;
using bbkconv_test::Pinfo;

// The day is a parameter so that a case can ask for day 32, which the reader lets through.
SYSTEMTIME At(uint16_t hour, uint16_t minute = 0, uint16_t day = 5, uint16_t year = 2016) {
  return MakeTime(year, 3, day, hour, minute, 0);
}

// Kind 1 is a login and kind 2 a logout. Both carry -1 in two fields that read 0 in an item's
// record when the JSON leaves them out.
PinfoRecord Login(const std::string& pid, const SYSTEMTIME& t) {
  return Pinfo(1, pid, "", 0, -1, -1, 0, 0, 0, t);
}
PinfoRecord Logout(const std::string& pid, const SYSTEMTIME& t) {
  return Pinfo(2, pid, "", 0, -1, -1, 0, 0, 0, t);
}

// The export takes the vector through a pointer to a pointer, hence the local. The length passed
// is the text's own, which the log test relies on for its bufLen line.
bool Convert(const std::string& json, std::vector<PinfoRecord>* records, int32_t mode = 1) {
  std::vector<PinfoRecord>* target = records;
  return ConvertJsonBuffToBlackBoxStruct(json.c_str(), static_cast<int32_t>(json.size()), &target,
                                         mode);
}

// Times decide what is kept. An item has to be later than the last item kept, even one from an
// earlier entry: after 09:00 in A, B's 08:00 is skipped and its 09:30 stays. Login times take no
// part in this, since a login on day 32 does not block an item on day 5.
TEST(PinfoJsonReader, RecordsOfEachDutyEntry) {
  struct Case {
    const char* name;
    const char* json;
    std::vector<PinfoRecord> expected;
  };
  // Numbers are cut to the width of their field: esec 70000 becomes 70000 - 65536 = 4464, mark 300
  // becomes 300 - 256 = 44, and mark -1 becomes 255, which reads as 0. Texts are cut at 16
  // characters and can fill their slot to the end, so code using the records must not treat them
  // as C strings.
  const std::vector<Case> cases = {
      {"empty pinfo", R"({"pinfo": []})", {}},
      {"login, two items, logout",
       R"({"pinfo": [{"pid": "P1", "lgt": "2016-03-05 08:00:00", "lot": "2016-03-05 17:00:00",
           "ca": [{"t": "2016-03-05 09:00:00", "mk": 5},
                  {"t": "2016-03-05 10:00:00", "cid": "C1", "pt": 1, "cat": 2, "ra": 3,
                   "at": 1, "esec": 70000}]}]})",
       {Login("P1", At(8)), Pinfo(0, "P1", "", 5, 0, 0, 0, 0, 0, At(9)),
        Pinfo(0, "P1", "C1", 0, 1, 1, 2, 3, 70000 & 0xFFFF, At(10)), Logout("P1", At(17))}},
      {"a repeated or earlier time is skipped, also in a later entry",
       R"({"pinfo": [{"pid": "A", "ca": [{"t": "2016-03-05 09:00:00", "mk": 1},
                                       {"t": "2016-03-05 09:00:00", "mk": 2}]},
                     {"pid": "B", "ca": [{"t": "2016-03-05 08:00:00", "mk": 3},
                                       {"t": "2016-03-05 09:30:00", "mk": 4}]}]})",
       {Pinfo(0, "A", "", 1, 0, 0, 0, 0, 0, At(9)),
        Pinfo(0, "B", "", 4, 0, 0, 0, 0, 0, At(9, 30))}},
      {"mark 255 reads as 0; at other than 1 reads as 0",
       R"({"pinfo": [{"pid": "A", "ca": [{"t": "2016-03-05 09:00:00", "mk": 255},
                                       {"t": "2016-03-05 09:01:00", "mk": -1, "cid": "C", "at": 2},
                                       {"t": "2016-03-05 09:02:00", "mk": 300, "cid": "D"}]}]})",
       {Pinfo(0, "A", "", 0, 0, 0, 0, 0, 0, At(9)), Pinfo(0, "A", "C", 0, 0, 0, 0, 0, 0, At(9, 1)),
        Pinfo(0, "A", "D", 44, 0, 0, 0, 0, 0, At(9, 2))}},
      {"long texts fill their slots without a NUL",
       R"({"pinfo": [{"pid": "0123456789abcdefXYZ", "ca": [
           {"t": "2016-03-05 09:00:00", "cid": "ABCDEFGHIJKLMNOPQRST", "mk": 2}]}]})",
       {Pinfo(0, "0123456789abcdef", "ABCDEFGHIJKLMNOP", 2, 0, 0, 0, 0, 0, At(9))}},
      {"day 32 passes, year 1980 does not",
       R"({"pinfo": [{"pid": "A", "lgt": "2016-03-32 08:00:00", "lot": "1980-03-05 17:00:00",
           "ca": [{"t": "1980-12-01 00:00:00", "mk": 1}, {"t": "2016-03-05 23:59:59", "mk": 4},
                  {"t": "2016-03-05 23:59:60", "mk": 5}, {"t": "2016-03-05 24:00:00", "mk": 3},
                  {"t": "2016-03-33 00:00:00", "mk": 6}, {"t": "2016-13-01 00:00:00", "mk": 2}]}]})",
       {Login("A", At(8, 0, 32)),
        Pinfo(0, "A", "", 4, 0, 0, 0, 0, 0, MakeTime(2016, 3, 5, 23, 59, 59))}},
      {"an entry without items and a valid logout keeps no login",
       R"({"pinfo": [{"pid": "A", "lgt": "2016-03-05 08:00:00", "lot": "2016-03-05 17:00:00"},
                     {"pid": "B", "lgt": "2016-03-05 18:00:00", "lot": "garbage"},
                     {"pid": "C", "lgt": "2016-03-05 19:00:00", "lot": "", "ca": []}]})",
       {Login("A", At(8)), Logout("A", At(17)), Login("C", At(19))}},
      {"with items the login stays",
       R"({"pinfo": [{"pid": "B", "lgt": "2016-03-05 18:00:00", "lot": "garbage",
           "ca": [{"t": "2016-03-05 18:30:00", "mk": 1}]}]})",
       {Login("B", At(18)), Pinfo(0, "B", "", 1, 0, 0, 0, 0, 0, At(18, 30))}},
      {"reading stops at an empty entry and an empty item",
       R"({"pinfo": [{"pid": "A", "ca": [{"t": "2016-03-05 09:00:00", "mk": 1}, {"pt": 1},
                                       {"t": "2016-03-05 10:00:00", "mk": 2}]},
                     {"other": 1}, {"pid": "B", "lgt": "2016-03-05 11:00:00"}]})",
       {Pinfo(0, "A", "", 1, 0, 0, 0, 0, 0, At(9))}},
      {"no pinfo array", R"({"pinfo": {"0": {"pid": "A"}}})", {}},
      {"a root that is not an object", R"([{"pinfo": []}])", {}},
      {"an entry that is not an object", R"({"pinfo": [5, {"pid": "A", "lgt": "x"}]})", {}},
      {"items that are not objects or not in an array",
       R"({"pinfo": [{"pid": "A", "ca": {"t": "2016-03-05 09:00:00"}},
                     {"pid": "B", "ca": [7, {"t": "2016-03-05 09:00:00", "mk": 1}]}]})",
       {}},
  };
  // Dropping and stopping differ. Without items, a login is dropped again if the logout text is
  // given but is no valid time, as for B with "garbage", and stays if that text is empty, as for
  // C. The item {"pt": 1} ends its item list, so the one of 10:00 is not read, and the entry
  // {"other": 1} ends the entries, so the B after it is not reached.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PinfoRecord> records;
    // Unexpected shapes count as nothing to read and not as failure, so even a root array returns
    // true with no records.
    EXPECT_TRUE(Convert(c.json, &records));
    EXPECT_EQ(Describe(records), Describe(c.expected));
  }
}

// An empty time is logged but not reported as invalid, while a text such as "x" is. The last line
// comes from {"lgt": 5}: a number is no text, so it logs as empty, and the missing logout gets no
// line. The logout is logged after the items, in the order the records are made.
TEST(PinfoJsonReader, LogsEachTime) {
  const std::string json =
      R"({"pinfo": [{"pid": "A", "lgt": "2016-03-05 08:00:00", "lot": "x",
          "ca": [{"t": "2016-03-05 09:00:00"}, {"t": "", "mk": 1}]}, {"lgt": 5}]})";
  LogCapture log;
  std::vector<PinfoRecord> records;
  ASSERT_TRUE(Convert(json, &records));
  const std::string begin = "SVPLICE Begin convert SV-> bbk! ";
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             LogCapture::Line(begin + "bufLen:" + std::to_string(json.size())),
                             LogCapture::Line(begin + "pinfo_num:2"),
                             LogCapture::Line(begin + "login sTime:2016-03-05 08:00:00"),
                             LogCapture::Line(begin + "case sTime:2016-03-05 09:00:00"),
                             LogCapture::Line(begin + "case sTime:"),
                             LogCapture::Line(begin + "logout sTime:x"),
                             LogCapture::Line("***Parse Invalid Time:x"),
                             LogCapture::Line(begin + "login sTime:"),
                         }));
}

TEST(PinfoJsonReader, FailuresLeaveTheVectorAsItWas) {
  // The host's own record has to survive alone. Two of the cases hold a valid login for A ahead of
  // the bad value, so whatever was read before a failure must not stay in the vector.
  const PinfoRecord earlier = Login("H", At(7));
  struct Case {
    const char* name;
    const char* json;
    int32_t mode;
  };
  std::vector<Case> cases = {
      {"mode 2", R"({"pinfo": []})", 2},
      {"not JSON", R"({"pinfo": [)", 1},
      {"a text where an integer is read",
       R"({"pinfo": [{"pid": "A", "lgt": "2016-03-05 08:00:00",
           "ca": [{"t": "2016-03-05 09:00:00", "cid": "C", "ra": "x"}]}]})",
       1},
      {"a mark outside 32 bits",
       R"({"pinfo": [{"pid": "A", "lgt": "2016-03-05 08:00:00",
           "ca": [{"t": "2016-03-05 09:00:00", "mk": 1e12}]}]})",
       1},
  };
  const std::string deep = "{\"pinfo\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
  // Case keeps only the pointer, so the string must stay alive and unchanged until the loop below
  // is done.
  cases.push_back({"nesting deeper than the reader goes", deep.c_str(), 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PinfoRecord> records = {earlier};
    EXPECT_FALSE(Convert(c.json, &records, c.mode));
    EXPECT_EQ(Describe(records), Describe(std::vector<PinfoRecord>{earlier}));
  }
  std::vector<PinfoRecord> records;
  // A vector can be missing in two ways, as a pointer to a null pointer or as a null pointer
  // itself; both fail even with valid JSON.
  std::vector<PinfoRecord>* none = nullptr;
  EXPECT_FALSE(ConvertJsonBuffToBlackBoxStruct(nullptr, 0, &none, 1));
  EXPECT_FALSE(ConvertJsonBuffToBlackBoxStruct(R"({"pinfo": []})", 0, &none, 1));
  EXPECT_FALSE(ConvertJsonBuffToBlackBoxStruct(R"({"pinfo": []})", 0, nullptr, 1));
}

TEST(PinfoJsonReader, AppendsAfterTheHostsRecords) {
  const PinfoRecord earlier = Login("H", At(7));
  std::vector<PinfoRecord> records = {earlier};
  // The logout "bad" takes back the login of its own entry. That removal has to stop at the
  // records this call added, or the host's login would go too.
  ASSERT_TRUE(Convert(R"({"pinfo": [{"pid": "A", "lgt": "2016-03-05 08:00:00", "lot": "bad"}]})",
                      &records));
  EXPECT_EQ(Describe(records), Describe(std::vector<PinfoRecord>{earlier}))
      << "removing the entry's login leaves the host's records";
  // With no logout text at all the login stays, placed after the host's record.
  ASSERT_TRUE(Convert(R"({"pinfo": [{"pid": "A", "lgt": "2016-03-05 08:00:00"}]})", &records));
  EXPECT_EQ(Describe(records), Describe(std::vector<PinfoRecord>{earlier, Login("A", At(8))}));
}

}  // namespace
