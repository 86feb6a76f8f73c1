// The info queries through their exports: the span query's position and
// event, every result code with its lines, the event list, the BWC id
// slots, and personnel read back from pinfo JSON saved into a file.
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reading/decoding_state.h"
#include "tests/container/crafted_file.h"
#include "tests/reading/pinfo_test_util.h"
#include "tests/reading/reading_test_util.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::BsonFromJson;
using bbkconv_test::BuildDirectoryFile;
using bbkconv_test::CraftedStream;
using bbkconv_test::DirectoryLayout;
using bbkconv_test::GzipMember;
using bbkconv_test::LogCapture;
using bbkconv_test::Stream;

// "getBBKinfo() 返回值 bOK=" with its GBK bytes.
const std::string kReturns = "getBBKinfo() \xB7\xB5\xBB\xD8\xD6\xB5 bOK=";

// Status documents from 08:10 to 10:00, with camera events in the first
// and the last; the one at 08:40 has no "speed".
const char kStatusStream[] = R"({"terid": "T", "bson": [
  {"gpstime": "2016-03-05 08:10:00", "speed": 1, "gps": [1.5, 10.25],
   "bwcevent": [
     {"time": "2016-03-05 08:15:00", "ctype": 0, "race": 257, "ekey": "E1", "kinfo": "K1", "pid": "P1"},
     {"time": "2016-03-05 08:16:00", "ctype": 5, "race": 2, "ekey": "E2", "kinfo": "K2", "pid": "P2"}]},
  {"gpstime": "2016-03-05 08:20:00", "speed": 2, "gps": [2.5, 20.25]},
  {"gpstime": "", "speed": 9, "gps": [9.5, 90.25]},
  {"gpstime": "2016-03-05 08:30:00", "speed": 3, "gps": [3.5, 30.25]},
  {"gpstime": "2016-03-05 08:40:00", "gps": [4.5, 40.25]},
  {"gpstime": "2016-03-05 10:00:00", "speed": 5, "gps": [5.5, 50.25],
   "bwcevent": [
     {"time": "2016-03-05 10:00:05", "ctype": 3, "race": 3, "ekey": "E3", "kinfo": "K3", "pid": "P3"},
     {"time": "2016-03-05 10:00:06", "ctype": 4, "race": 4, "ekey": "E4", "kinfo": "K4", "pid": "P4"}]}
]})";

// The event leaves out "race", "kinfo" and "pid", so reading it also shows what absent fields
// become: race 0 and empty texts.
const char kCameraStream[] = R"({"bson": [{"gpstime": "2016-03-05 12:00:00", "speed": 1,
  "gps": [7.5, 70.25], "bwcevent": [{"time": "2016-03-05 12:00:01", "ctype": 9, "ekey": "C9"}]}]})";

// Builds one stream from JSON: BSON bytes, gzipped, with their size before compression declared
// beside them. Kind 1 without an id is what a query with an empty id reads; a camera stream needs
// kind 3 and its id.
CraftedStream Gzipped(const char* json, int32_t kind = 1, const std::string& bwc = "") {
  const std::vector<uint8_t> doc = BsonFromJson(json);
  return Stream(GzipMember(doc), static_cast<int64_t>(doc.size()), kind, bwc);
}

// Every byte starts as 0xAB, padding included, so a write anywhere in the struct shows up in a
// comparison with a fresh one.
BbkInfo Untouched() {
  BbkInfo info;
  std::memset(&info, 0xAB, sizeof(info));
  return info;
}

// The struct is cleared before the fields are set, so the bytes behind each text's NUL and any
// padding count as zero, and a successful query has to match that too. The texts are copied
// unchecked and must fit their slots.
BbkInfo Expected(double gps0, double gps1, int32_t ctype, uint8_t race, const char* ekey,
                 const char* kinfo, const char* pid) {
  BbkInfo info;
  std::memset(&info, 0, sizeof(info));
  info.gps0 = gps0;
  info.gps1 = gps1;
  info.ctype = ctype;
  info.race = race;
  std::strcpy(info.ekey, ekey);
  std::strcpy(info.kinfo, kinfo);
  std::strcpy(info.pid, pid);
  return info;
}

std::string Bytes(const BbkInfo& info) {
  return std::string(reinterpret_cast<const char*>(&info), sizeof(info));
}

class InfoQueriesTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const DirectoryLayout& layout) {
    const std::string path = dir_.File(name);
    bbkconv_test::WriteFileBytes(path, BuildDirectoryFile(layout));
    return path;
  }
  // The status records end at 10:00 and the camera's only one is at 12:00, so a result also tells
  // which of the two streams was read.
  std::string StatusAndCameraFile() {
    DirectoryLayout layout;
    layout.version = "1.1.0";
    layout.write_bwc = true;
    layout.streams = {Gzipped(kStatusStream), Gzipped(kCameraStream, 3, "CAM-1")};
    return Write("status.bbk", layout);
  }
  // Runs after the locals of the test body are gone, an open session included. An arbitrary value
  // such as -12345 passes an empty filter, but not one in which a query left its span behind.
  void TearDown() override { EXPECT_TRUE(bbkconv::TimeInFilter(-12345)) << "the filter is empty"; }

  bbkconv_test::ScratchDir dir_;
};

TEST_F(InfoQueriesTest, SpanGivesTheLastPositionAndTheChosenEvent) {
  const std::string path = StatusAndCameraFile();
  struct Case {
    const char* name;
    const char* bwc;
    const char* start;
    const char* end;
    int32_t code;
    BbkInfo info;
  };
  // Positions and events are matched on their own times. From 08:00 to 09:00 the documents of
  // 08:10, 08:20 and 08:30 count and the one of 08:40 lacks "speed", so 3.5, 30.25 is last. E1 has
  // ctype 0 and gives way to E2 with 5; from 09:30 on, E3 already has 3, so E4 does not replace
  // it. The span 08:15:00 to 08:15:30 holds E1 but not its document's 08:10, which leaves the
  // position at 0, 0 and still returns 0.
  const Case cases[] = {
      {"three positions, events with ctype 0 then 5", "", "2016-03-05 08:00:00",
       "2016-03-05 09:00:00", 0, Expected(3.5, 30.25, 5, 2, "E2", "K2", "P2")},
      {"the first event with a non-zero ctype stays", "", "2016-03-05 09:30:00",
       "2016-03-05 10:30:00", 0, Expected(5.5, 50.25, 3, 3, "E3", "K3", "P3")},
      {"an event without a position", "", "2016-03-05 08:15:00", "2016-03-05 08:15:30", 0,
       Expected(0, 0, 0, 1, "E1", "K1", "P1")},
      {"the camera stream of an id", "CAM-1", "2016-03-05 11:00:00", "2016-03-05 13:00:00", 0,
       Expected(7.5, 70.25, 9, 0, "C9", "", "")},
      {"nothing in the span", "", "2016-03-05 07:00:00", "2016-03-05 07:30:00", 250, Untouched()},
      {"start later than end", "", "2016-03-05 09:00:00", "2016-03-05 08:00:00", 250, Untouched()},
      {"texts too short for a time", "", "2016", "", 250, Untouched()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 0xAB pattern lets one comparison serve both outcomes: with code 0 every byte must have
    // been written, with 250 none may have been.
    BbkInfo info = Untouched();
    EXPECT_EQ(getBBKinfo(path.c_str(), c.bwc, c.start, c.end, &info), c.code);
    EXPECT_EQ(Bytes(info), Bytes(c.info));
  }
}

TEST_F(InfoQueriesTest, SpanQueryLogs) {
  const std::string path = StatusAndCameraFile();
  BbkInfo info;
  LogCapture log;
  // A null id selects the status stream just as an empty one does: the camera stream has nothing
  // between 08:00 and 09:00 and would give 250.
  ASSERT_EQ(getBBKinfo(path.c_str(), nullptr, "2016-03-05 08:00:00", "2016-03-05 09:00:00", &info),
            0);
  // The list size of 1 is the span itself, set as the only filter range. bOK=1 tells that the
  // stream was read, while the last line carries the returned code, where 0 is success.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             LogCapture::Line("getBBKinfo() " + path),
                             LogCapture::Line("Begin convert Bson-> bbk! g_timelist size:1"),
                             LogCapture::Line("getBBKinfo() bOK=1"),
                             LogCapture::Line(kReturns + "0"),
                         }));
}

TEST_F(InfoQueriesTest, ResultCodesAndTheirLines) {
  DirectoryLayout camera_only;
  camera_only.version = "1.1.0";
  camera_only.write_bwc = true;
  camera_only.streams = {Gzipped(kCameraStream, 3, "CAM-1")};
  DirectoryLayout raw_text;
  // With ziptype 0 the query turns the stream down by its storage type, before the convert line is
  // logged.
  raw_text.ziptype = 0;
  raw_text.streams = {Stream(bbkconv_test::BytesOf("plain text"), 10)};
  DirectoryLayout broken_member;
  broken_member.streams = {Stream(bbkconv_test::BytesOf("not a gzip member"), 64)};
  // Stored as it is, declaring one byte more than the stream holds.
  std::vector<uint8_t> short_doc = BsonFromJson(R"({"bson": []})");
  // BSON opens with its total length as a little-endian int32, so changing the first byte is
  // enough here. {"bson": []} takes 4 + 11 + 1 = 16 bytes and now claims 17, which fails only
  // after the convert line is logged.
  short_doc[0] = static_cast<uint8_t>(short_doc.size() + 1);
  DirectoryLayout overlong;
  overlong.ziptype = 4;
  overlong.streams = {Stream(short_doc, static_cast<int64_t>(short_doc.size()))};

  const std::string missing = dir_.File("missing.bbk");
  const std::string status = StatusAndCameraFile();
  const std::string cameras = Write("cameras.bbk", camera_only);
  const std::string raw = Write("raw.bbk", raw_text);
  const std::string broken = Write("broken.bbk", broken_member);
  const std::string declared = Write("overlong.bbk", overlong);
  const std::string begin = "Begin convert Bson-> bbk! g_timelist size:";
  struct Case {
    const char* name;
    std::string path;
    const char* bwc;
    int32_t code;
    std::vector<std::string> lines;  // after the first line
  };
  // The codes follow how far a query gets: opening the file (251), then finding the stream (252
  // for an unknown id, 254 for no status stream). Storage type, unpacking and parsing share 253
  // and can be told apart only by their log lines.
  const std::vector<Case> cases = {
      {"no file",
       missing,
       "",
       251,
       {"Open file failed " + missing, "Open failed failed!" + missing + " err = 2"}},
      {"no stream of the id",
       status,
       "CAM-2",
       252,
       {"no matched stream: stream name = 3, bwcid = CAM-2"}},
      {"no status stream", cameras, "", 254, {"no matched stream: stream name = 1, bwcid = "}},
      {"not stored as BSON", raw, "", 253, {"now only support bson type!", kReturns + "253"}},
      {"not decompressed",
       broken,
       "",
       253,
       {"GZipExtract failed!", "ReadJsonData failed !", kReturns + "253"}},
      {"declares more than it holds",
       declared,
       "",
       253,
       {"@begin", "Read bson failed!", "getBBKinfo() bOK=0", kReturns + "253"}},
  };
  for (const Case& c : cases) {
    // Both exports run through the same table because their codes agree. Their logs differ in the
    // first line and in the convert line, which counts one range for the span and none for the
    // event list.
    for (const bool event_list : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (event_list ? ", event list" : ", span"));
      std::vector<std::string> expected = {
          LogCapture::Line((event_list ? "getBwcEventList() " : "getBBKinfo() ") + c.path)};
      for (const std::string& line : c.lines) {
        expected.push_back(
            LogCapture::Line(line == "@begin" ? begin + (event_list ? "0" : "1") : line));
      }
      LogCapture log;
      BbkInfo info = Untouched();
      std::vector<BwcEventRecord> events;
      const int32_t code = event_list ? getBwcEventList(c.path.c_str(), c.bwc, &events)
                                      : getBBKinfo(c.path.c_str(), c.bwc, "2016-03-05 00:00:00",
                                                   "2016-03-05 23:59:59", &info);
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(log.lines(), expected);
      EXPECT_EQ(Bytes(info), Bytes(Untouched()));
      EXPECT_TRUE(events.empty());
    }
  }
}

TEST_F(InfoQueriesTest, NullArgumentsTouchNothing) {
  const std::string path = StatusAndCameraFile();
  // The log stays empty because the arguments are checked before the opening line is written. The
  // span query and the event list answer 251, as for a file that cannot be opened; the other
  // exports answer 0.
  LogCapture log;
  EXPECT_EQ(getBBKinfo(nullptr, "", "", "", nullptr), 251);
  EXPECT_EQ(getBBKinfo(path.c_str(), "", "", "", nullptr), 251);
  EXPECT_EQ(getBwcEventList(path.c_str(), "", nullptr), 251);
  EXPECT_EQ(getSVBBKinfo(path.c_str(), nullptr), 0);
  EXPECT_EQ(getJsonFileBWCinfo(nullptr, nullptr), 0);
  EXPECT_EQ(getJsonFileBuffBWCinfo(nullptr, 10, nullptr), 0);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(InfoQueriesTest, EventListIgnoresAnEarlierFilter) {
  const std::string path = StatusAndCameraFile();
  // The session and its range play a caller that is already filtering. None of the 2016 events
  // lies between 0 and 1, so finding all four means the query ran with an empty filter, as its
  // size:0 line confirms.
  bbkconv::DecodeSession outer;
  bbkconv::SetTimeFilterRanges({TimeRange{0, 1}});
  // The record already there, marked by race 77, shows that the query appends and does not replace
  // the vector's contents.
  std::vector<BwcEventRecord> events(1);
  events[0].race = 77;
  LogCapture log;
  ASSERT_EQ(getBwcEventList(path.c_str(), "", &events), 0);
  ASSERT_EQ(events.size(), 5u) << "the host's record and the four events";
  EXPECT_EQ(events[0].race, 77);
  const char* keys[] = {"E1", "E2", "E3", "E4"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(events[i + 1].ekey, keys[i]);
  const uint32_t second_ctype = events[2].ctype;  // a packed field, compared by value
  EXPECT_EQ(second_ctype, 5u);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             LogCapture::Line("getBwcEventList() " + path),
                             LogCapture::Line("Begin convert Bson-> bbk! g_timelist size:0"),
                             LogCapture::Line("getBBKinfo() bOK=1"),
                             LogCapture::Line(kReturns + "0"),
                         }));
}

TEST_F(InfoQueriesTest, BwcIdsGoToSlotsAfterTheFirst) {
  DirectoryLayout layout;
  layout.version = "1.1.0";
  layout.write_bwc = true;
  const std::string long_id(40, 'L');
  // Streams with an empty id take no slot and are not counted, so these seven give a count of 3.
  // The last id is longer than a slot.
  const char* ids[] = {"", "B-ONE", "", "", "B-TWO", "", long_id.c_str()};
  for (const char* id : ids) layout.streams.push_back(Gzipped(kCameraStream, 3, id));
  const std::string path = Write("ids.bbk", layout);
  const std::vector<uint8_t> image = BuildDirectoryFile(layout);
  for (const bool from_memory : {false, true}) {
    SCOPED_TRACE(from_memory ? "file image" : "file");
    // The 0xEE fill reveals which bytes the call writes: slot 0 and the rest of a slot behind a
    // short id's NUL must keep it.
    std::vector<uint8_t> buffer(sizeof(BwcIdList), 0xEE);
    BwcIdList* list = reinterpret_cast<BwcIdList*>(buffer.data());
    LogCapture log;
    const int32_t listed =
        from_memory ? getJsonFileBuffBWCinfo(image.data(), static_cast<int32_t>(image.size()), list)
                    : getJsonFileBWCinfo(path.c_str(), list);
    ASSERT_EQ(listed, 1);
    // The + binds tighter than ?:, so the path belongs to the file query's line alone; the memory
    // query logs just its name.
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{LogCapture::Line(
                  from_memory ? "getJsonFileBuffBWCinfo() " : "getJsonFileBWCinfo() " + path)});
    std::vector<uint8_t> expected(sizeof(BwcIdList), 0xEE);
    const int32_t count = 3;
    // A 4-byte count is followed by slots of 32 bytes, so slot n starts at 4 + 32 * n. The ids
    // begin at slot 1, which gives 36, 68 and 100. The long id is cut to 31 letters, and its NUL
    // falls on byte 100 + 31 = 131.
    std::memcpy(expected.data(), &count, 4);
    std::memcpy(expected.data() + 36, "B-ONE", 6);
    std::memcpy(expected.data() + 68, "B-TWO", 6);
    std::memcpy(expected.data() + 100, long_id.data(), 31);
    expected[131] = 0;
    EXPECT_EQ(buffer, expected);
  }
}

TEST_F(InfoQueriesTest, BwcIdFailures) {
  const std::string missing = dir_.File("missing.bbk");
  BwcIdList list;
  // A marker: still finding 9 at the end shows that none of the three failing calls wrote a count.
  list.count = 9;
  LogCapture log;
  EXPECT_EQ(getJsonFileBWCinfo(missing.c_str(), &list), 0);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             LogCapture::Line("getJsonFileBWCinfo() " + missing),
                             LogCapture::Line("Open file failed " + missing),
                             LogCapture::Line("Open failed failed!" + missing + " err = 2")}));
  DirectoryLayout layout;
  layout.streams = {Stream(bbkconv_test::BytesOf("not a gzip member"), 64)};
  const std::string broken = Write("broken.bbk", layout);
  log.Clear();
  EXPECT_EQ(getJsonFileBWCinfo(broken.c_str(), &list), 0);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{LogCapture::Line("getJsonFileBWCinfo() " + broken),
                                      LogCapture::Line("GZipExtract failed!"),
                                      LogCapture::Line("ReadJsonData failed !")}));
  const std::vector<uint8_t> no_header = bbkconv_test::BytesOf("no header here");
  EXPECT_EQ(getJsonFileBuffBWCinfo(no_header.data(), static_cast<int32_t>(no_header.size()), &list),
            0);
  EXPECT_EQ(list.count, 9);
}

TEST_F(InfoQueriesTest, PersonnelOfAFileWithOnlyAStatusStream) {
  DirectoryLayout layout;
  // Having no personnel is not an error: the query logs its opening line, adds nothing and returns
  // 0. A missing file returns 0 as well, so only the log tells the two apart.
  layout.streams = {Gzipped(kStatusStream)};
  const std::string path = Write("status-only.bbk", layout);
  std::vector<PinfoRecord> people;
  LogCapture log;
  EXPECT_EQ(getSVBBKinfo(path.c_str(), &people), 0);
  EXPECT_TRUE(people.empty());
  EXPECT_EQ(log.lines(), std::vector<std::string>{LogCapture::Line("getSVBBKinfo() " + path)});
  const std::string missing = dir_.File("missing.bbk");
  log.Clear();
  EXPECT_EQ(getSVBBKinfo(missing.c_str(), &people), 0);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             LogCapture::Line("getSVBBKinfo() " + missing),
                             LogCapture::Line("Open file failed " + missing),
                             LogCapture::Line("Open file failed!" + missing + " err = 2")}));
}

// Saved into a file, the pinfo JSON reads back as the JSON reader reads it,
// except that the document keeps no logout pid ("pid2") and so its logout
// record comes back without one.
TEST_F(InfoQueriesTest, PinfoJsonSavedReadsBackAsTheJsonReaderReadsIt) {
  const std::string json =
      R"({"pinfo": [
        {"pid": "P1", "lgt": "2016-03-05 08:00:00", "lot": "2016-03-05 12:00:00",
         "ca": [{"t": "2016-03-05 09:00:00", "cid": "C1", "pt": 1, "cat": 2, "ra": 3, "at": 1},
                {"t": "2016-03-05 10:00:00", "cid": "C2", "pt": 4, "cat": 5, "ra": 6, "at": 2}]},
        {"pid": "P2", "lgt": "2016-03-05 13:00:00", "lot": "2016-03-05 17:00:00",
         "ca": [{"t": "2016-03-05 14:00:00", "cid": "C3", "pt": 7, "cat": 8, "ra": 9, "at": 1}]}]})";
  DirectoryLayout layout;
  layout.streams = {Gzipped(kStatusStream)};
  const std::string path = Write("with-people.bbk", layout);
  // The target already exists with a status stream when the personnel are saved into it. The
  // length is passed as 0, here and to the JSON reader below, so the text has to end in a NUL.
  ASSERT_TRUE(SaveJsonBuffToBsonFileEx(reinterpret_cast<const uint8_t*>(json.c_str()), 0, 0, 0, 0,
                                       0, path.c_str(), 1));
  std::vector<PinfoRecord> from_file;
  ASSERT_EQ(getSVBBKinfo(path.c_str(), &from_file), 1);
  std::vector<PinfoRecord> from_json;
  std::vector<PinfoRecord>* target = &from_json;
  ASSERT_TRUE(ConvertJsonBuffToBlackBoxStruct(json.c_str(), 0, &target, 1));
  // P1 gives login, two items and logout, P2 login, one item and logout: 4 + 3 = 7. Checking this
  // first keeps two empty lists from passing as equal.
  ASSERT_EQ(from_json.size(), 7u);
  for (PinfoRecord& record : from_json) {
    if (record.kind == 2) std::memset(record.pid, 0, sizeof(record.pid));
  }
  EXPECT_EQ(bbkconv_test::Describe(from_file), bbkconv_test::Describe(from_json));
}

}  // namespace
