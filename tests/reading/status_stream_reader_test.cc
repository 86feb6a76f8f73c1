// The status stream read a document at a time against ReadStatusFileEx,
// which reads the stream whole: the same records, alarms, terminal id and
// problem, or a plain "read it whole" where the reader does not stream.
#include "reading/status_stream_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bbkconv/bbkconv.h"
#include "capi/last_time_guard_off.h"
#include "reading/decoding_state.h"
#include "reading/status_file_read.h"
#include "records/fixed_text.h"
#include "tests/container/crafted_file.h"
#include "tests/reading/reading_test_util.h"
#include "tests/test_util.h"

namespace bbkconv {
namespace {

using bbkconv_test::BsonFromJson;
using bbkconv_test::GzipMember;
using End = StatusStreamReader::End;

// The common shape of both ways of reading, so that they can be compared member by member.
// ReadWhole leaves end at its default, and ReadStreamed replaces it with the reader's answer.
struct Read {
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
  StatusFileProblem problem = StatusFileProblem::kNone;
  std::string terid;
  End end = End::kWhole;
};

// As the day merge reads an input with the last-time guard off.
Read ReadWhole(const std::string& path) {
  // Must live until the read is over, so it is declared first. ReadStreamed does the same,
  // otherwise the two would differ in which repeated seconds they drop.
  const LastTimeGuardOff guard_off;
  Read read;
  // People and OBD records are read but not returned, since the comparison is about status
  // records, alarms, terminal id and problem.
  std::vector<PinfoRecord> people;
  std::vector<ObdRecord> obd;
  HeaderInfo header;
  // Gives terminalId a defined, empty text in case the read fails before filling the header.
  std::memset(&header, 0, sizeof(header));
  StatusStreamOutputs outputs;
  outputs.status = &read.status;
  outputs.alarms = &read.alarms;
  outputs.obd = &obd;
  const std::vector<TimeRange> no_ranges;
  const uint8_t never = 0;
  ReadStatusFileEx(path.c_str(), outputs, &people, &never, &no_ranges, &header, &read.problem);
  // An owned copy, because header ends with this function.
  read.terid = std::string(SlotText(header.terminalId));
  return read;
}

Read ReadStreamed(const std::string& path) {
  const LastTimeGuardOff guard_off;
  // Declared before the reader, so it is still there when the reader is destroyed.
  DecodeSession session;
  Read read;
  StatusStreamReader reader;
  if (reader.Open(path.c_str())) {
    // One record is reused for every call and copied into the vector, so nothing keeps a pointer
    // to it.
    StatusRecord record;
    while (reader.Next(&record)) read.status.push_back(record);
  }
  // Alarms, problem, terminal id and end are taken after the loop, once Next has returned false.
  // They are also taken when Open fails, because that is how the reason for the failure is
  // learned.
  read.alarms = *reader.alarms();
  read.problem = reader.problem();
  read.terid = reader.terid();
  read.end = reader.end();
  return read;
}

bool SameBytes(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

template <typename Record>
void ExpectSameRecords(const std::vector<Record>& streamed, const std::vector<Record>& whole) {
  ASSERT_EQ(streamed.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) {
    // ASSERT stops at the first record that differs, which avoids thousands of failures when two
    // long lists are shifted against each other.
    ASSERT_TRUE(SameBytes(&streamed[i], &whole[i], sizeof(Record))) << "record " << i;
  }
}

// The streamed read ends as expected; a whole one gives what ReadStatusFileEx
// gives, a failed one its problem.
void ExpectReadAsWhole(const std::string& path, End expected) {
  // The end decides how much can be compared. When the reader asks for a whole read, its partial
  // results are ignored. On a problem just the problem is compared, and after a complete read
  // everything is.
  const Read whole = ReadWhole(path);
  const Read streamed = ReadStreamed(path);
  ASSERT_EQ(streamed.end, expected);
  if (expected == End::kNeedsWholeRead) return;
  EXPECT_EQ(streamed.problem, whole.problem);
  if (expected == End::kProblem) return;
  EXPECT_EQ(streamed.terid, whole.terid);
  ExpectSameRecords(streamed.status, whole.status);
  ExpectSameRecords(streamed.alarms, whole.alarms);
}

class StatusStreamReaderTest : public ::testing::Test {
 protected:
  // A file whose status stream holds document, stored as layout says.
  std::string Craft(const std::string& name, const std::vector<uint8_t>& document,
                    bbkconv_test::DirectoryLayout layout = {}) {
    // A layout that already has streams is used as it is and document is ignored, so such callers
    // pass an empty document. The layout is taken by value because it is completed here.
    if (layout.streams.empty()) {
      // The second argument is the size of the document before compression, which the damage tests
      // later misstate on purpose.
      layout.streams.push_back(
          bbkconv_test::Stream(GzipMember(document), static_cast<int64_t>(document.size())));
    }
    // The directory gets a terid of its own, different from those in the crafted stream documents,
    // so choosing the wrong source shows up in the comparison.
    layout.top["terid"] = "FILE01";
    const std::string path = dir_.File(name);
    bbkconv_test::WriteFileBytes(path, bbkconv_test::BuildDirectoryFile(layout));
    return path;
  }

  // A day of samples with alarms, OBD and bus records, as the library's
  // writer of every family stores it: the first document carries the long
  // once-only arrays.
  std::string WriteDay(const std::string& name, size_t samples) {
    HeaderInfo info;
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.terminalId, "UNIT0042");
    std::vector<StatusRecord> status(samples);
    std::vector<AlarmRecord> alarms;
    // One OBD record for every two samples. With a single sample the division gives 0 and the file
    // holds none.
    std::vector<ObdRecord> obd(samples / 2);
    for (size_t i = 0; i < samples; ++i) {
      std::memset(&status[i], 0, sizeof(StatusRecord));
      // One sample per second from midnight, so index 3661 is 01:01:01. The hour stays below 24
      // for up to 86400 samples.
      status[i].time =
          bbkconv_test::MakeTime(2026, 12, 22, static_cast<uint16_t>(i / 3600),
                                 static_cast<uint16_t>(i / 60 % 60), static_cast<uint16_t>(i % 60));
      status[i].speed = static_cast<uint16_t>(i % 120);
      status[i].alarmBits = i % 97 == 0 ? 1u : 0u;
    }
    for (size_t i = 0; i < obd.size(); ++i) {
      std::memset(&obd[i], 0, sizeof(ObdRecord));
      // Index i * 2 stays in range because i is below samples / 2.
      obd[i].time = status[i * 2].time;
    }
    for (size_t i = 0; i < samples; i += 50) {
      AlarmRecord alarm;
      std::memset(&alarm, 0, sizeof(alarm));
      alarm.from = status[i].time;
      // The clamp keeps the end inside the vector. With one sample, i + 20 would be 20, so index 0
      // is used and the alarm starts and ends at the same time.
      alarm.to = status[std::min(i + 20, samples - 1)].time;
      alarm.type = static_cast<uint16_t>(1 + i % 7);
      alarms.push_back(alarm);
    }
    std::vector<PinfoRecord> people;
    std::vector<BwcEventRecord> events;
    const std::string path = dir_.File(name);
    // EXPECT is used because the function returns a value. The path is returned even if writing
    // failed, and the reads that follow then fail as well.
    EXPECT_TRUE(ConvertBBKStructToBsonFile_BWC(&info, "2026-12-22 00:00:00", &status, path.c_str(),
                                               &people, &events, &alarms, &obd, nullptr, nullptr));
    return path;
  }

  bbkconv_test::ScratchDir dir_;
};

// The longer day exercises many calls to Next, and the single sample covers the shortest list.
TEST_F(StatusStreamReaderTest, GivesTheWholeReadsRecordsOfWrittenFiles) {
  ExpectReadAsWhole(WriteDay("day.bbk", 5000), End::kWhole);
  ExpectReadAsWhole(WriteDay("one.bbk", 1), End::kWhole);
  // Two empty results would also be equal, so the streamed result is checked against known numbers
  // as well.
  const Read day = ReadStreamed(dir_.File("day.bbk"));
  EXPECT_EQ(day.status.size(), 5000u);
  EXPECT_FALSE(day.alarms.empty());
  EXPECT_EQ(day.terid, "UNIT0042");
}

constexpr char kSample[] = R"({"gpstime": "2016-03-05 07:08:09", "speed": 12})";

// The parts are joined without separators: before must end with a comma and after must start with
// one. With all of them empty the result is {"bson": []}.
std::string StatusDocument(const std::string& before, const std::string& items,
                           const std::string& after = "") {
  return "{" + before + R"("bson": [)" + items + "]" + after + "}";
}

// Keys ahead of the array are met before any item is handed out, so those layouts stream to the
// end. A text behind the array, a missing array or a "bson" value that is no container makes the
// reader ask for a whole read instead of reporting a problem. Items that are not documents do not
// stop the stream.
TEST_F(StatusStreamReaderTest, TakesDocumentLayoutsAsTheWholeReadDoes) {
  struct Case {
    const char* name;
    std::string json;
    End end;
  };
  const std::string sample = kSample;
  const Case cases[] = {
      {"texts before the array",
       StatusDocument(R"("terid": "STREAM7", "cmp": "x",)", sample + "," + sample), End::kWhole},
      {"no texts", StatusDocument("", sample), End::kWhole},
      {"empty array", StatusDocument("", ""), End::kWhole},
      {"items that are not documents", StatusDocument("", "1, \"text\", " + sample + ", [2]"),
       End::kWhole},
      {"a document without a time", StatusDocument("", R"({"speed": 3}, )" + sample), End::kWhole},
      {"texts after the array", StatusDocument("", sample, R"(, "terid": "LATE")"),
       End::kNeedsWholeRead},
      {"no array", R"({"terid": "X"})", End::kNeedsWholeRead},
      {"bson not a container", R"({"bson": 5})", End::kNeedsWholeRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectReadAsWhole(Craft("crafted.bbk", BsonFromJson(c.json)), c.end);
  }
}

// A stream document's bytes damaged one way at a time.
TEST_F(StatusStreamReaderTest, RefusesWhatTheWholeReadRefuses) {
  const std::vector<uint8_t> document =
      BsonFromJson(StatusDocument(R"("terid": "S1",)", std::string(kSample) + "," + kSample));
  const int64_t size = static_cast<int64_t>(document.size());
  const std::vector<uint8_t> member = GzipMember(document);
  struct Case {
    const char* name;
    std::vector<uint8_t> stored;
    int64_t bsize;
    End end;
  };
  std::vector<uint8_t> bad_crc = member;
  // A gzip member ends with a 4-byte checksum and a 4-byte length, both little-endian. Eight bytes
  // from the end is therefore the first checksum byte, and the last byte is the top of the length.
  bad_crc[bad_crc.size() - 8] ^= 0x01;
  std::vector<uint8_t> bad_length = member;
  bad_length[bad_length.size() - 1] ^= 0x01;
  std::vector<uint8_t> bad_data = member;
  // Index 12 lies behind the fixed 10-byte gzip header, so the compressed data is damaged and not
  // the header's signature.
  bad_data[12] ^= 0xFF;
  // Twelve bytes take away the 8-byte trailer and the last 4 bytes of compressed data.
  const std::vector<uint8_t> cut(member.begin(), member.end() - 12);
  std::vector<uint8_t> longer = document;
  // A BSON document starts with its own size in little-endian order, so raising the first byte
  // claims one byte more than there is.
  longer[0] = static_cast<uint8_t>(longer[0] + 1);
  std::vector<uint8_t> zero_size = document;
  std::memset(zero_size.data(), 0, 4);
  std::vector<uint8_t> final_byte = document;
  final_byte[static_cast<size_t>(size) - 1] = 1;
  // The first item's type byte: after the size word, the "terid" element
  // (14 bytes) and the array's type, name and size word (10 bytes).
  std::vector<uint8_t> odd_item = document;
  // The offset is 4 + 14 + 10 = 28. The check for 0x03, the type of an embedded document, makes
  // the test stop if the layout ever moves, instead of damaging some other byte.
  ASSERT_EQ(odd_item[28], 0x03);
  // 0x20 is not a type that BSON defines.
  odd_item[28] = 0x20;
  // The stored size is treated unevenly: 3 bytes too few is a problem, while 100 too many still
  // reads completely. Damage to the compressed data ends in a problem, whereas a wrong final byte
  // or an unknown item type leads to a request for the whole read.
  const Case cases[] = {
      {"checksum", bad_crc, size, End::kProblem},
      {"length word", bad_length, size, End::kProblem},
      {"deflate data", bad_data, size, End::kProblem},
      {"member cut short", cut, size, End::kProblem},
      {"decoded size below the document's", member, size - 3, End::kProblem},
      {"decoded size above the document's", member, size + 100, End::kWhole},
      {"size word above the bytes", GzipMember(longer), size, End::kProblem},
      {"size word 0", GzipMember(zero_size), size, End::kProblem},
      {"final byte not 0", GzipMember(final_byte), size, End::kNeedsWholeRead},
      {"item of an unknown type", GzipMember(odd_item), size, End::kNeedsWholeRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bbkconv_test::DirectoryLayout layout;
    layout.streams.push_back(bbkconv_test::Stream(c.stored, c.bsize));
    ExpectReadAsWhole(Craft("damaged.bbk", {}, layout), c.end);
  }
}

TEST_F(StatusStreamReaderTest, ReportsWhatTheWholeReadReportsOfStorageAndPersonnel) {
  const std::vector<uint8_t> document = BsonFromJson(StatusDocument("", kSample));
  const int64_t size = static_cast<int64_t>(document.size());
  struct Case {
    const char* name;
    int32_t ziptype;
    std::vector<bbkconv_test::CraftedStream> streams;
    End end;
    StatusFileProblem problem;
  };
  // Taken as a BSON size word, these four bytes claim 7630702 bytes, far more than the 4 that are
  // there.
  const std::vector<uint8_t> not_bson = {'n', 'o', 't', 0};
  // A third argument of 2 files a stream as something other than status. The first case uses it
  // for the personnel stream, and the last case uses it for the sole stream, so no status stream
  // is found. A malformed personnel stream is reported while the status records are still read to
  // the end.
  const Case cases[] = {
      {"personnel not a document",
       5,
       {bbkconv_test::Stream(GzipMember(document), size),
        bbkconv_test::Stream(GzipMember(not_bson), 4, 2)},
       End::kWhole,
       StatusFileProblem::kPersonnelMalformed},
      {"gzip without BSON",
       2,
       {bbkconv_test::Stream(GzipMember(document), size)},
       End::kProblem,
       StatusFileProblem::kNotBson},
      {"raw BSON",
       4,
       {bbkconv_test::Stream(document, size)},
       End::kNeedsWholeRead,
       StatusFileProblem::kNone},
      {"no status stream",
       5,
       {bbkconv_test::Stream(GzipMember(document), size, 2)},
       End::kProblem,
       StatusFileProblem::kNoStatusStream},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bbkconv_test::DirectoryLayout layout;
    layout.ziptype = c.ziptype;
    layout.streams = c.streams;
    const std::string path = Craft("storage.bbk", {}, layout);
    ExpectReadAsWhole(path, c.end);
    // Needed besides the comparison above, which returns early when a whole read is asked for and
    // otherwise just shows that both ways agree, not which problem they name.
    EXPECT_EQ(ReadStreamed(path).problem, c.problem);
  }
  // The file is never created, so this covers a failing Open.
  const std::string missing = dir_.File("missing.bbk");
  ExpectReadAsWhole(missing, End::kProblem);
  EXPECT_EQ(ReadStreamed(missing).problem, StatusFileProblem::kCannotLoad);
}

}  // namespace
}  // namespace bbkconv
