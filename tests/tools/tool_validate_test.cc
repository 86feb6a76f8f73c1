// bbkconv validate run as a child process: damaged files with the true
// offsets of their problems, in text and in --json, the record checks'
// warnings, and the exit codes 0, 1 and 4.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bbkconv/bbk.h"
#include "tests/test_util.h"
#include "tests/tools/day_files.h"
#include "tests/tools/tool_runner.h"

namespace bbkconv_test {
namespace {

// Damages files in known ways, runs the validate command on them and compares its JSON report with
// the planted problem, then holds the text output to the same values. One table changes the bytes
// of a finished file through functions that return the expected offset; another alters records
// before the file is written and names the expected code and record. Errors give exit code 1 and
// warnings alone give 4. The byte positions hold only for the layout the status writer produces,
// so a change there has to be followed here.
constexpr char kDate[] = "2026-12-22 10:00:00";

// The status writer's file: a 480-byte header area, the separator, then
// the one gzip member of stream 0 from offset 481 to the file's end.
constexpr size_t kMemberStart = 481;
// Used twice: to find the checksum at size - 8, and as the limit before which damaged data must be
// noticed. Both rest on the member being the last thing in the file.
constexpr size_t kGzipTrailerLength = 8;  // CRC-32, then the length word

class ToolValidateTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }
  ToolResult Run(const std::vector<std::string>& args) {
    return RunTool(args, dir_.path().string());
  }
  // Returns a value, so it cannot use a fatal ASSERT. After a parse error the caller goes on with
  // whatever was read, and its own checks may fail too.
  static Json::Value Parse(const std::string& text) {
    Json::Value value;
    std::istringstream in(text);
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors)) << errors;
    return value;
  }
  // A version 1.0.2 status file of day.
  std::string WriteDay(const std::string& name, const std::vector<StatusRecord>& day) {
    const std::string path = Path(name);
    // The braces zero the whole struct, so the header fields not set here are empty and not
    // leftover memory.
    HeaderInfo info{};
    std::snprintf(info.terminalId, sizeof(info.terminalId), "%s", kRecorderId);
    // The header gets kDate, so records meant to be plausible must lie on 22 December. Tests reuse
    // one name for several days, each replacing the file before.
    EXPECT_TRUE(ConvertBBKStructToBsonFile(nullptr, kDate, &day, path.c_str(), &info));
    return path;
  }

  LogCapture quiet_;  // the writers' lines stay out of the test output
  ScratchDir dir_;
};

// The offset of the first byte of text in bytes.
size_t OffsetOf(const std::vector<uint8_t>& bytes, const std::string& text) {
  // The string is built from iterators, since the file holds binary data and a zero byte would end
  // a C string early. Only the first hit counts, so the text must not occur earlier in the file.
  const size_t at = std::string(bytes.begin(), bytes.end()).find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return at;
}

// Each function gets a fresh copy of the good file and plants one problem, which is then expected
// first in the report.
struct DamageCase {
  const char* name;
  // Damages the good file's bytes and returns where the problem lies.
  std::function<size_t(std::vector<uint8_t>*)> apply;
  int area;
  int code;
  int stream;  // -1: none
  // The problem lies at or after the offset apply returns, where the
  // decompressor notices it, and inside the member.
  bool at_or_after = false;
};

std::vector<DamageCase> DamageCases() {
  return {
      {"truncated by one byte",
       [](std::vector<uint8_t>* b) {
         // The last byte of the gzip trailer goes while the directory still gives the old end. A
         // file of 1000 bytes becomes 999, and 999 is the offset expected.
         b->pop_back();
         return b->size();  // at the end of the file
       },
       BBK_AREA_CONTAINER, BBK_PROBLEM_STREAM_PAST_END, 0},
      {"flipped byte in the member's header",
       [](std::vector<uint8_t>* b) {
         (*b)[kMemberStart + 1] ^= 0xFF;  // the second magic byte
         // Offset 482. With a wrong magic byte the member is not recognised as gzip at all, so the
         // position is exact.
         return kMemberStart + 1;
       },
       BBK_AREA_GZIP, BBK_PROBLEM_GZIP_HEADER, 0},
      {"flipped byte in the member's data",
       [](std::vector<uint8_t>* b) {
         (*b)[kMemberStart + 40] ^= 0xFF;
         // A gzip header takes at least 10 bytes, so 40 bytes in lies the compressed data. A
         // flipped byte there may still decode for a while, so only a range can be expected.
         return kMemberStart + 40;
       },
       BBK_AREA_GZIP, BBK_PROBLEM_GZIP_DATA, 0, true},
      {"flipped byte in the member's checksum",
       [](std::vector<uint8_t>* b) {
         // The data still decompresses in full and only the comparison with the stored CRC-32
         // fails, so the problem lies where the checksum begins.
         const size_t crc = b->size() - kGzipTrailerLength;
         (*b)[crc] ^= 0xFF;
         return crc;
       },
       BBK_AREA_GZIP, BBK_PROBLEM_GZIP_CHECKSUM, 0},
      {"directory entry with a wrong end",
       [](std::vector<uint8_t>* b) {
         // One more than the true "epos", the same number of digits.
         const size_t digits = OffsetOf(*b, "\"epos\":") + 7;
         size_t last = digits;
         while ((*b)[last + 1] >= '0' && (*b)[last + 1] <= '9') ++last;
         // Adding one to the character works only below 9: 1234 becomes 1235, but a final 9 would
         // turn into a colon and break the JSON instead of the position. Keeping the digit count
         // also keeps everything after the directory in place.
         EXPECT_NE((*b)[last], '9');
         ++(*b)[last];
         // The problem is reported at the entry, not at the number, and the + 1 steps over the
         // opening bracket of the array.
         return OffsetOf(*b, "[{") + 1;  // the entry's "{"
       },
       BBK_AREA_DIRECTORY, BBK_PROBLEM_ENTRY_POSITION, 0},
      {"trailing bytes",
       [](std::vector<uint8_t>* b) {
         // Taken before the insert, since the problem starts where the added bytes do. They belong
         // to no stream, hence the -1.
         const size_t end = b->size();
         b->insert(b->end(), 3, 0x7F);
         return end;  // at the end of the last stream
       },
       BBK_AREA_CONTAINER, BBK_PROBLEM_BYTES_AFTER_STREAMS, -1},
  };
}

TEST_F(ToolValidateTest, ReportsEachDamageAtItsTrueOffset) {
  const std::vector<uint8_t> good = ReadFileBytes(WriteStatusFile(Path("good.bbk")));
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = good;
    const size_t at = c.apply(&bytes);
    const std::string bad = Path("bad.bbk");
    WriteFileBytes(bad, bytes);

    const ToolResult json = Run({"validate", "--json", bad});
    EXPECT_EQ(json.exit_code, 1) << json.err;
    ASSERT_EQ(Lines(json.out).size(), 1u) << json.out;
    const Json::Value doc = Parse(json.out);
    EXPECT_EQ(doc["file"].asString(), bad);
    EXPECT_FALSE(doc["valid"].asBool());
    EXPECT_EQ(doc["warnings"].asInt(), 0);
    // One damage may lead to further problems, so the list may be longer, but the planted one has
    // to come first.
    ASSERT_GE(doc["problems"].size(), 1u) << json.out;
    const Json::Value& p = doc["problems"][0];
    EXPECT_EQ(p["severity"].asString(), "error");
    EXPECT_EQ(p["code"].asInt(), c.code) << p["message"].asString();
    // The area constant serves as the index, so the order of the names must follow the BBK_AREA
    // values. The empty name fills place 0.
    EXPECT_EQ(p["area"].asString(),
              std::vector<std::string>({"", "container", "directory", "gzip"})[c.area]);
    const int64_t offset = p["offset"].asInt64();
    if (c.at_or_after) {
      EXPECT_GE(offset, static_cast<int64_t>(at));
      // The trailer starts 8 bytes before the end, and damaged data must be noticed before it.
      EXPECT_LT(offset, static_cast<int64_t>(bytes.size() - kGzipTrailerLength));
    } else {
      EXPECT_EQ(offset, static_cast<int64_t>(at));
    }
    EXPECT_TRUE(c.stream < 0 ? p["stream"].isNull() : p["stream"].asInt() == c.stream);
    // Damage to the file's bytes belongs to no record. jsoncpp gives null for an absent member
    // too, so leaving the key out also passes.
    EXPECT_TRUE(p["record"].isNull());
    EXPECT_TRUE(p["decoded_offset"].isNull());

    const ToolResult text = Run({"validate", bad});
    EXPECT_EQ(text.exit_code, 1);
    const std::string stream = c.stream < 0 ? "" : "stream " + std::to_string(c.stream) + ": ";
    // Built from the offset and message of the JSON run, so the two outputs must agree. Without a
    // stream that part of the line vanishes. Only the first line is compared, as others may
    // follow.
    EXPECT_EQ(Lines(text.out)[0], bad + ": offset " + std::to_string(offset) + ": " + stream +
                                      "error: " + p["message"].asString());
  }
}

// One status day with one kind of implausible record.
struct WarningCase {
  const char* name;
  // Works on the records before the file is written, so the container stays intact and only the
  // values are implausible.
  std::function<void(std::vector<StatusRecord>*)> apply;
  int code;
  int record;
};

TEST_F(ToolValidateTest, WarnsOfImplausibleRecords) {
  // Each change is chosen to set off exactly one warning. After the swap record 3 holds the later
  // time, so record 4 is the one earlier than its predecessor. The wrong day is put on record 11,
  // because a following record back on the 22nd would count as out of order as well.
  const WarningCase cases[] = {
      {"time out of order",
       [](std::vector<StatusRecord>* d) { std::swap((*d)[3].time, (*d)[4].time); }, 901, 4},
      {"duplicate time", [](std::vector<StatusRecord>* d) { (*d)[7].time = (*d)[6].time; }, 902, 7},
      {"time off the header's day", [](std::vector<StatusRecord>* d) { (*d)[11].time.wDay = 23; },
       903, 11},
      {"latitude past 90", [](std::vector<StatusRecord>* d) { (*d)[1].gps1 = 90.5; }, 904, 1},
      {"longitude past -180", [](std::vector<StatusRecord>* d) { (*d)[2].gps0 = -181; }, 904, 2},
      {"valid fix at 0, 0",
       [](std::vector<StatusRecord>* d) {
         (*d)[8].gps0 = 0;
         (*d)[8].gps1 = 0;
       },
       905, 8},
      {"faster than 300 km/h", [](std::vector<StatusRecord>* d) { (*d)[9].speed = 301; }, 906, 9},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new day for each case, so that the changes do not pile up.
    std::vector<StatusRecord> day = StatusDay();
    c.apply(&day);
    const std::string file = WriteDay("w.bbk", day);
    const ToolResult json = Run({"validate", "--json", file});
    EXPECT_EQ(json.exit_code, 4) << json.out << json.err;
    const Json::Value doc = Parse(json.out);
    // Warnings leave the file valid; they show only in the count and in exit code 4.
    EXPECT_TRUE(doc["valid"].asBool());
    EXPECT_EQ(doc["errors"].asInt(), 0);
    EXPECT_EQ(doc["warnings"].asInt(), 1) << json.out;
    ASSERT_EQ(doc["problems"].size(), 1u);
    const Json::Value& p = doc["problems"][0];
    EXPECT_EQ(p["severity"].asString(), "warning");
    EXPECT_EQ(p["area"].asString(), "record");
    EXPECT_EQ(p["code"].asInt(), c.code);
    EXPECT_EQ(p["stream"].asInt(), 0);
    // Records count from 0, like the indexes in the table.
    EXPECT_EQ(p["record"].asInt(), c.record);

    const ToolResult text = Run({"validate", file});
    EXPECT_EQ(text.exit_code, 4);
    // The whole output is compared, so a second line would fail. Unlike damage, a warning carries
    // no byte offset.
    EXPECT_EQ(text.out, file + ": stream 0: record " + std::to_string(c.record) +
                            ": warning: " + p["message"].asString() + "\n");
  }
}

TEST_F(ToolValidateTest, WarningTextsNameTheValues) {
  std::vector<StatusRecord> day = StatusDay();
  // Three warnings in one file come out in record order: 4, 9, 10. The position is printed with
  // latitude first, and its message names both ranges although only the latitude, -95.25, is
  // outside.
  std::swap(day[3].time, day[4].time);
  day[9].speed = 400;
  day[10].gps1 = -95.25;
  const ToolResult r = Run({"validate", WriteDay("w.bbk", day)});
  EXPECT_EQ(r.exit_code, 4);
  const std::string file = Path("w.bbk");
  EXPECT_EQ(r.out, file +
                       ": stream 0: record 4: warning: 2026-12-22 10:00:03 is earlier than the "
                       "record before it, 2026-12-22 10:00:04\n" +
                       file +
                       ": stream 0: record 9: warning: speed 400.0 km/h is above the plausible "
                       "300 km/h\n" +
                       file +
                       ": stream 0: record 10: warning: the fix -95.250000, 114.001000 is outside "
                       "latitude -90 to 90 or longitude -180 to 180\n");
}

TEST_F(ToolValidateTest, ChecksTheRecordsOfEveryStatusAndCameraStream) {
  // A fix without its flag is not a fix: the samples without one are clean.
  const std::string clean[] = {WriteStatusFile(Path("s.bbk")), WritePlainFile(Path("p.bbk")),
                               WriteCameraFile(Path("c.bbk"))};
  for (const std::string& file : clean) {
    SCOPED_TRACE(file);
    const ToolResult r = Run({"validate", file});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, file + ": valid\n");
  }
  std::vector<StatusRecord> day = StatusDay();
  // Record 5 has no valid position, so 0, 0 passes here, while the same values in record 8 draw
  // code 905 in the table above.
  day[5].gps0 = 0;
  day[5].gps1 = 0;  // no fix
  day[6].speed = 0;
  EXPECT_EQ(Run({"validate", WriteDay("nofix.bbk", day)}).exit_code, 0);
}

// A camera's samples get the same checks, in the camera's stream.
TEST_F(ToolValidateTest, WarnsInCameraStreams) {
  std::vector<CompactStatusRecord> samples = CameraDay();
  // Above the limit of 300, so it draws code 906 just as a recorder's sample does.
  samples[4].speed = 350;
  HeaderInfo info{};
  std::snprintf(info.terminalId, sizeof(info.terminalId), "%s", kRecorderId);
  std::snprintf(info.bwcId, sizeof(info.bwcId), "%s", kCameraId);
  const std::vector<BwcEventRecord> events;
  const std::vector<AlarmRecord> alarms;
  const std::string camera = Path("camera.bbk");
  ASSERT_TRUE(ConvertBWCStructToBsonFile(&info, kDate, &samples, camera.c_str(), &events, &alarms));

  const ToolResult r = Run({"validate", "--json", camera});
  EXPECT_EQ(r.exit_code, 4) << r.out << r.err;
  const Json::Value doc = Parse(r.out);
  ASSERT_EQ(doc["problems"].size(), 1u) << r.out;
  const Json::Value& p = doc["problems"][0];
  EXPECT_EQ(p["code"].asInt(), 906);
  EXPECT_EQ(p["stream"].asInt(), 0);
  EXPECT_EQ(p["record"].asInt(), 4);
}

// Worst does not mean the largest number: an error's 1 outranks a warning's 4, whichever file
// comes first.
TEST_F(ToolValidateTest, ExitCodeIsTheWorstOfItsFiles) {
  const std::string good = WriteStatusFile(Path("good.bbk"));
  std::vector<StatusRecord> day = StatusDay();
  // A duplicate time is a warning, while the byte cut off below makes an error.
  day[7].time = day[6].time;
  const std::string warned = WriteDay("warned.bbk", day);
  std::vector<uint8_t> bytes = ReadFileBytes(good);
  bytes.pop_back();
  const std::string bad = Path("bad.bbk");
  WriteFileBytes(bad, bytes);
  struct Case {
    std::vector<std::string> files;
    int code;
  };
  const Case cases[] = {
      {{good}, 0},
      {{good, good}, 0},
      {{good, warned}, 4},
      {{warned, good}, 4},
      {{warned, bad}, 1},
      {{bad, warned}, 1},
      {{good, Path("missing.bbk")}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"validate", "--json"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    std::string shown;
    for (const std::string& f : c.files) shown += f + " ";
    SCOPED_TRACE(shown);
    const ToolResult r = Run(args);
    EXPECT_EQ(r.exit_code, c.code) << r.out << r.err;
    // One JSON document a line for each file that could be read.
    size_t readable = 0;
    // A missing file gets no JSON line, so the good file beside it still gives exactly one.
    for (const std::string& f : c.files) readable += FileExists(f) ? 1 : 0;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), readable) << r.out;
    for (size_t i = 0; i < lines.size(); ++i) {
      const Json::Value doc = Parse(lines[i]);
      // Line i matches file i only because the missing file stands last in its case. Put first, it
      // would shift the pairs.
      EXPECT_EQ(doc["file"].asString(), c.files[i]);
      // The warned file counts as valid here, and only the truncated one does not.
      EXPECT_EQ(doc["valid"].asBool(), c.files[i] != bad);
      EXPECT_EQ(doc["truncated"].asBool(), false);
    }
  }
  // With nothing readable stdout stays empty even under --json, and the one complaint goes to
  // stderr with the program's name in front.
  const ToolResult missing = Run({"validate", Path("missing.bbk")});
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err.rfind("bbkconv: ", 0), 0u) << missing.err;
  EXPECT_EQ(Lines(missing.err).size(), 1u) << missing.err;
}

}  // namespace
}  // namespace bbkconv_test
