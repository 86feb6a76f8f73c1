// The bbkconv tool run as a child process: info, dump, validate, write and
// merge on files of every family, the exit codes, and damaged files.
#include <bbkconv/bbk.h>
#include <bson/bson.h>
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bbkconv/version.h"
#include "tests/bson_bytes.h"
#include "tests/test_util.h"
#include "tests/tools/day_files.h"
#include "tests/tools/tool_runner.h"

namespace bbkconv_test {
namespace {

// Runs the tool against recorder files built in a scratch directory and checks its exit code,
// standard output, standard error and any file it was told to write. Run is the way in for nearly
// every test; the one about killed tools forks its own child so that it can choose the moment of
// the kill. Intact files come from the day_files writers, while Damages alters bytes of a finished
// file and FileWithStream wraps a stream document, sound or not, in a new header and gzip member.
// Loops inside a test reuse names such as bad.bbk and out, so an output left behind by a failed
// command would also trip the checks of the commands after it.
class ToolTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }
  // stdin_path names the file the child reads as its standard input. Only the test that writes
  // from "-" passes one.
  ToolResult Run(const std::vector<std::string>& args, const std::string& stdin_path = "") {
    return RunTool(args, dir_.path().string(), stdin_path);
  }
  // A parse failure is recorded with EXPECT, because gtest's ASSERT macros can't be used in a
  // function that returns a value. The caller then goes on with whatever was parsed, so the
  // printed parse errors are the ones to read first when later comparisons fail too.
  Json::Value Parse(const std::string& text) {
    Json::Value value;
    std::istringstream in(text);
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors)) << errors;
    return value;
  }

  LogCapture quiet_;  // the writers' lines stay out of the test output
  ScratchDir dir_;
};

// "bbkconv: " + one line, nothing else.
void ExpectOneLineError(const ToolResult& r) {
  // rfind with position 0 can match only at the start of the string, so this is a starts-with
  // test. The other rfind(..., 0) checks in these tests work the same way.
  EXPECT_EQ(r.err.rfind("bbkconv: ", 0), 0u) << r.err;
  EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
}

// One row of the family table. The streams are listed in file order, since entry i is compared
// with info's stream i.
struct FamilyCase {
  const char* name;
  // Writes the family's file at the given path and returns the path the test then hands to the
  // tool.
  std::string (*write)(const std::string&);
  const char* version;
  // Per stream: kind and the record counts info reports for it.
  std::vector<std::pair<int, const char*>> streams;
};

TEST_F(ToolTest, InfoReportsEveryFamily) {
  const FamilyCase cases[] = {
      {"status",
       &WriteStatusFile,
       "1.0.2",
       {{1, R"({"status":12,"alarms":0,"events":0,"obd":0,"transit":0,"car":0})"}}},
      {"plain",
       &WritePlainFile,
       "1.0.0",
       {{0, R"({"status":12,"alarms":0,"events":0,"obd":0,"transit":0,"car":0})"}}},
      {"people",
       &WritePeopleFile,
       "1.0.2",
       {{1, R"({"status":12,"alarms":0,"events":0,"obd":0,"transit":0,"car":0})"},
        {2, R"({"people":2})"}}},
      {"full",
       &WriteFullFile,
       "1.1.0",
       {{1, R"({"status":12,"alarms":1,"events":1,"obd":2,"transit":1,"car":0})"}}},
      {"camera", &WriteCameraFile, "1.1.0", {{3, R"({"status":12,"alarms":1,"events":1})"}}},
  };
  // SCOPED_TRACE adds the family's name to each failure message, since all families share the same
  // assertions.
  for (const FamilyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = c.write(Path(std::string(c.name) + ".bbk"));
    const ToolResult r = Run({"info", "--json", file});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(Lines(r.out).size(), 1u);
    const Json::Value info = Parse(r.out);
    EXPECT_EQ(info["version"].asString(), c.version);
    EXPECT_EQ(info["header"]["terid"].asString(), kRecorderId);
    // An ASSERT, since the loop below indexes info's streams by the expected count.
    ASSERT_EQ(info["streams"].size(), c.streams.size());
    for (Json::ArrayIndex i = 0; i < c.streams.size(); ++i) {
      const Json::Value& s = info["streams"][i];
      EXPECT_EQ(s["kind"].asInt(), c.streams[i].first);
      // Both sides are parsed JSON objects, so the order of the counts is free, but an extra,
      // absent or different count fails.
      EXPECT_EQ(s["records"], Parse(c.streams[i].second));
      EXPECT_GT(s["stored_bytes"].asInt(), 0);
      // A loose lower bound with integer division: 450 stored bytes give 4, so at least 5 decoded
      // bytes are needed. Below 100 stored bytes it only asks for a decoded size above zero.
      EXPECT_GT(s["decoded_bytes"].asInt(), s["stored_bytes"].asInt() / 100);
    }
    // In every family the first stream is the one with the status records, also in the people
    // file, whose stream of kind 2 comes second. Twelve samples one second apart run from 10:00:00
    // to 10:00:11.
    const Json::Value& track = info["streams"][0]["track"];
    EXPECT_EQ(track["first"].asString(), "2026-12-22 10:00:00");
    EXPECT_EQ(track["last"].asString(), "2026-12-22 10:00:11");
    EXPECT_EQ(track["max_speed_kmh"].asDouble(), 36.0);
    EXPECT_EQ(track["mean_speed_kmh"].asDouble(), 36.0);
  }
}

TEST_F(ToolTest, InfoMeasuresDistanceWithinSegments) {
  const ToolResult r = Run({"info", "--json", WriteStatusFile(Path("d.bbk"))});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Json::Value info = Parse(r.out);
  const Json::Value& track = info["streams"][0]["track"];
  // Ten fixes in one unbroken run would make nine steps. The gap splits them into two segments,
  // which leaves the eight steps counted below. A ninth step would add at least 0.015 km, far more
  // than the tolerance of 0.0002.
  EXPECT_EQ(track["fixes"].asInt(), 10);
  // Eight steps of 1/10000 degree in latitude and longitude at 22.5 N, of
  // 11.12 m north and 10.27 m east each, 15.14 m (the step across the gap is
  // not travelled).
  EXPECT_NEAR(track["distance_km"].asDouble(), 8 * 0.01514, 0.0002);
}

TEST_F(ToolTest, InfoTextNamesStreamsAndCounts) {
  const ToolResult r = Run({"info", WriteFullFile(Path("f.bbk"))});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("version 1.1.0, recorder UNIT0001"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("stream 0: kind 1 (BBK)"), std::string::npos) << r.out;
  // The text form lists the counts in alphabetical order on one line, and this search depends on
  // that order, unlike the JSON comparison of the same counts.
  EXPECT_NE(r.out.find("alarms 1, car 0, events 1, obd 2, status 12, transit 1"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("time: 2026-12-22 10:00:00 to 2026-12-22 10:00:11"), std::string::npos);
}

TEST_F(ToolTest, DumpWritesTheStreamAndOneLinePerRecord) {
  const std::string file = WriteStatusFile(Path("s.bbk"));
  const ToolResult whole = Run({"dump", file});
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  const Json::Value stream = Parse(whole.out);
  // Must hold before the indexing below, which reads records 0 and 11.
  ASSERT_EQ(stream["bson"].size(), 12u);
  EXPECT_EQ(stream["bson"][0]["speed"].asInt(), 36);

  const ToolResult lines = Run({"dump", "--ndjson", file});
  ASSERT_EQ(lines.exit_code, 0) << lines.err;
  const std::vector<std::string> records = Lines(lines.out);
  ASSERT_EQ(records.size(), 12u);
  // Line n of the ndjson output is element n of the stream's "bson" array. Comparing the last one
  // also shows that no line was added or dropped before it.
  EXPECT_EQ(Parse(records[11]), stream["bson"][11]);

  const ToolResult canonical = Run({"dump", "--canonical", "--ndjson", file});
  ASSERT_EQ(canonical.exit_code, 0) << canonical.err;
  // Canonical extended JSON wraps an int32 in an object with the number as a string,
  // {"$numberInt": "36"}, where the relaxed form used above has a plain 36.
  EXPECT_EQ(Parse(Lines(canonical.out)[0])["speed"]["$numberInt"].asString(), "36");
}

// dump writes a stream as it renders it; the text is libbson's rendering of
// the whole stream document, byte for byte.
TEST_F(ToolTest, DumpTextIsTheWholeDocumentsRendering) {
  // kind and camera pick the stream twice: in the test's own search through the library and in the
  // options given to dump. An empty camera stands for a stream without a camera id, and then no
  // --bwc is passed.
  struct Case {
    std::string (*write)(const std::string&);
    int32_t kind;
    std::string camera;
  };
  const std::vector<Case> cases = {{&WriteStatusFile, 1, ""},
                                   {&WritePlainFile, 0, ""},
                                   {&WritePeopleFile, 2, ""},
                                   {&WriteFullFile, 1, ""},
                                   {&WriteCameraFile, 3, kCameraId}};
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const std::string file = c.write(Path("d" + std::to_string(k) + ".bbk"));
    bbk_file_t* opened = nullptr;
    // The expected text is made in the test process from the library's C interface and libbson, so
    // the tool's own rendering code has no part in it.
    ASSERT_EQ(bbk_file_open(file.c_str(), &opened, nullptr), BBK_OK);
    bbk_header_t header{};
    ASSERT_EQ(bbk_file_header(opened, &header, nullptr), BBK_OK);
    int32_t index = 0;
    bbk_stream_info_t info{};
    // Steps over streams that can't be described or that differ in kind or camera. info is looked
    // at only after its call succeeded, as || stops at the first true operand. In the people file
    // stream 0 has kind 1, so the search for kind 2 stops at index 1.
    while (index < header.stream_count &&
           (bbk_file_stream_info(opened, index, &info, nullptr) != BBK_OK || info.kind != c.kind ||
            c.camera != info.camera_id)) {
      ++index;
    }
    uint8_t* bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(bbk_file_read_stream(opened, index, &bytes, &size, nullptr), BBK_OK) << file;
    // The stream's bytes don't depend on the open file: they are used after this close and
    // released separately with bbk_free at the end of the loop.
    bbk_file_close(opened);
    uint32_t length = 0;
    // A BSON document starts with its total length as a little-endian int32, copied here as it
    // stands, which assumes a little-endian host. memcpy avoids any demand on the alignment of
    // bytes.
    std::memcpy(&length, bytes, sizeof(length));  // the document's own length
    bson_t doc;
    // The length is checked against the buffer before libbson sees it. bson_init_static doesn't
    // copy: doc points into bytes, so bytes must stay allocated until both renderings are done.
    ASSERT_TRUE(length <= size && bson_init_static(&doc, bytes, length)) << file;
    for (const bool canonical : {false, true}) {
      size_t text_length = 0;
      char* text = canonical ? bson_as_canonical_extended_json(&doc, &text_length)
                             : bson_as_relaxed_extended_json(&doc, &text_length);
      ASSERT_NE(text, nullptr);
      // dump ends the document with one newline, which libbson's text lacks. The text is copied
      // into a string first because bson_free releases it on the next line.
      const std::string expected = std::string(text, text_length) + "\n";
      bson_free(text);
      std::vector<std::string> args = {"dump", file, "--kind", std::to_string(c.kind)};
      if (!c.camera.empty()) args.insert(args.end(), {"--bwc", c.camera});
      if (canonical) args.push_back("--canonical");
      const ToolResult r = Run(args);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.out, expected) << file << (canonical ? " canonical" : " relaxed");
    }
    bbk_free(bytes);
  }
}

TEST_F(ToolTest, DumpChoosesTheStreamByKindAndCamera) {
  const std::string people = WritePeopleFile(Path("p.bbk"));
  const ToolResult sv = Run({"dump", "--kind", "2", "--ndjson", people});
  ASSERT_EQ(sv.exit_code, 0) << sv.err;
  EXPECT_EQ(Lines(sv.out).size(), 1u);  // one duty document: login and logout

  const std::string camera = WriteCameraFile(Path("c.bbk"));
  const ToolResult cam = Run({"dump", "--bwc", kCameraId, "--ndjson", camera});
  ASSERT_EQ(cam.exit_code, 0) << cam.err;
  EXPECT_EQ(Lines(cam.out).size(), 12u);

  // A camera id that no stream carries is an error with exit code 1, not an empty dump.
  const ToolResult none = Run({"dump", "--bwc", "NOPE", camera});
  EXPECT_EQ(none.exit_code, 1);
  ExpectOneLineError(none);
}

TEST_F(ToolTest, ValidateAcceptsEveryFamily) {
  // The braced list works because all five writers have the same signature. Each pass writes v.bbk
  // again, so the path in the expected line stays the same while the family changes.
  for (auto write :
       {&WriteStatusFile, &WritePlainFile, &WritePeopleFile, &WriteFullFile, &WriteCameraFile}) {
    const std::string file = write(Path("v.bbk"));
    const ToolResult r = Run({"validate", file});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, file + ": valid\n");
  }
}

// Byte offsets in a status file written by the status writer: the header
// area is 480 bytes, so the one stream starts at 481.
constexpr size_t kStreamStart = 481;

// One way to harm a good file. apply edits the bytes in place and may change their number; problem
// is called afterwards with the new size. Its text is compared as a prefix, so it may stop
// wherever the rest of the line isn't fixed.
struct Damage {
  const char* name;
  std::function<void(std::vector<uint8_t>*)> apply;
  // What validate prints for it, after the file's name; size is the
  // damaged file's.
  std::function<std::string(size_t size)> problem;
};

std::vector<Damage> Damages() {
  // For the truncation, take a good file of 900 bytes: it shrinks to 890, and the message must
  // name 890 + 10 - 481 = 419 stream bytes from offset 481, which would end at 900, 10 past the
  // end. For trailing bytes the size already includes the three added, so size - 3 is where the
  // last stream ends.
  return {
      {"truncated stream", [](std::vector<uint8_t>* b) { b->resize(b->size() - 10); },
       [](size_t size) {
         // The stream's 10 missing bytes are named at the file's end.
         return ": offset " + std::to_string(size) + ": stream 0: error: stream 0's " +
                std::to_string(size + 10 - kStreamStart) + " bytes from offset " +
                std::to_string(kStreamStart) + " pass the end of the file at " +
                std::to_string(size) + ": 10 bytes are missing";
       }},
      {"header without storage type",
       [](std::vector<uint8_t>* b) {
         // The whole file becomes these 15 characters with no NUL after them, so the expected
         // offset is 15, the end of the file.
         const std::string header = "{\"ver\":\"1.0.0\"}";
         b->assign(header.begin(), header.end());
       },
       [](size_t size) {
         return ": offset " + std::to_string(size) + ": error: no NUL byte ends the header text";
       }},
      {"header not JSON", [](std::vector<uint8_t>* b) { (*b)[0] = 'x'; },
       [](size_t) {
         return std::string(": offset 0: error: the header text is not a JSON object");
       }},
      {"corrupt deflate data",
       [](std::vector<uint8_t>* b) {
         // Changes the 40 bytes at 501 to 540; XOR with a value other than zero alters each of
         // them. The first 20 bytes of the stream stay as they were. The file has to be at least
         // 541 bytes long, as the index isn't checked.
         for (size_t i = kStreamStart + 20; i < kStreamStart + 60; ++i) (*b)[i] ^= 0x5A;
       },
       // zlib notices the damage at or after its first byte, 501.
       [](size_t) { return std::string(": offset 5"); }},
      {"trailing bytes", [](std::vector<uint8_t>* b) { b->insert(b->end(), 3, 0x7F); },
       [](size_t size) { return ": offset " + std::to_string(size - 3) + ": error: 3 bytes"; }},
  };
}

TEST_F(ToolTest, ValidateReportsDamageWithItsOffset) {
  const std::string good = WriteStatusFile(Path("good.bbk"));
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.name);
    // Read again for every entry, so that each damage is applied alone to an intact file.
    std::vector<uint8_t> bytes = ReadFileBytes(good);
    d.apply(&bytes);
    const std::string bad = Path("bad.bbk");
    WriteFileBytes(bad, bytes);
    const ToolResult r = Run({"validate", bad});
    EXPECT_EQ(r.exit_code, 1);
    // Only the start of the output is compared: some entries give just the beginning of the
    // message, and validate may print further problems after the first.
    EXPECT_EQ(r.out.rfind(bad + d.problem(bytes.size()), 0), 0u) << r.out;
  }
}

TEST_F(ToolTest, ValidateReportsTrailingBytesAtTheEndOfTheLastStream) {
  std::vector<uint8_t> bytes = ReadFileBytes(WriteStatusFile(Path("good.bbk")));
  const size_t end = bytes.size();
  bytes.insert(bytes.end(), 3, 0x7F);
  WriteFileBytes(Path("bad.bbk"), bytes);
  const ToolResult r = Run({"validate", Path("bad.bbk")});
  EXPECT_EQ(r.exit_code, 1);
  // The table entry for trailing bytes stops after "3 bytes". Here the whole output is compared,
  // so this must be the single problem reported, and both numbers in it must be the size before
  // the bytes were added.
  EXPECT_EQ(r.out, Path("bad.bbk") + ": offset " + std::to_string(end) +
                       ": error: 3 bytes follow the last stream, which ends at " +
                       std::to_string(end) + "\n");
}

// A version 1.0.0 file (header text, NUL, one gzip member) holding the
// given stream document, with the header of plain_file; a size given as
// other than kTrueSize replaces the true one in the header.
constexpr int64_t kTrueSize = INT64_MIN;
// Lets a test change the stream document while the layers around it stay consistent: the document
// is compressed again and the header's sizes follow it, unless the test overrides them.
std::vector<uint8_t> FileWithStream(const std::vector<uint8_t>& plain_file,
                                    const std::vector<uint8_t>& document,
                                    int64_t assize = kTrueSize, int64_t bsize = kTrueSize) {
  // The first NUL ends the header text; everything after it belongs to the stream.
  const auto nul = std::find(plain_file.begin(), plain_file.end(), 0);
  Json::Value header;
  std::istringstream in(std::string(plain_file.begin(), nul));
  std::string errors;
  Json::parseFromStream(Json::CharReaderBuilder(), in, &header, &errors);
  const std::vector<uint8_t> member = Gzip(document);
  // assize is the compressed length and bsize the decoded one. The sentinel is INT64_MIN so that
  // an ordinary negative such as -5 can be passed as a wrong size. The conditional mixes int64_t
  // and size_t, so on a 64-bit build -5 passes through 18446744073709551611, and the cast turns it
  // back into -5.
  header["assize"] = static_cast<Json::Int64>(assize != kTrueSize ? assize : member.size());
  header["bsize"] = static_cast<Json::Int64>(bsize != kTrueSize ? bsize : document.size());
  Json::StreamWriterBuilder builder;
  // An empty indentation makes jsoncpp write the header on a single line.
  builder["indentation"] = "";
  const std::string text = Json::writeString(builder, header);
  std::vector<uint8_t> file(text.begin(), text.end());
  file.push_back(0);
  file.insert(file.end(), member.begin(), member.end());
  return file;
}

// The counterpart of FileWithStream: returns the decoded stream document of a version 1.0.0 file.
// The file must contain the NUL after its header, since both the start and the length passed to
// Gunzip are counted from it.
std::vector<uint8_t> StreamOf(const std::vector<uint8_t>& plain) {
  const auto nul = std::find(plain.begin(), plain.end(), 0);
  const size_t start = static_cast<size_t>(nul - plain.begin()) + 1;
  return Gunzip(plain.data() + start, plain.size() - start);
}

TEST_F(ToolTest, DamagedDocumentInsideAGoodMemberIsNotTakenForAShortDay) {
  const std::vector<uint8_t> plain = ReadFileBytes(WritePlainFile(Path("plain.bbk")));
  std::vector<uint8_t> document = StreamOf(plain);
  // The type byte of the seventh status document's "speed" becomes one that
  // no element has.
  const std::string key("\x10speed", 7);
  size_t at = 0;
  for (int n = 0; n < 7; ++n) {
    // Each search starts one byte after the last hit, so after seven rounds at is the type byte of
    // the seventh match. Starting at 1 loses nothing, as a document begins with its four length
    // bytes.
    at = std::string(document.begin(), document.end()).find(key, at + 1);
    ASSERT_NE(at, std::string::npos);
  }
  // One byte is replaced by another, so every length inside the document still holds, and
  // FileWithStream compresses the result into a sound gzip member. Only reading the elements
  // themselves can reveal the damage.
  document[at] = 0x7F;
  WriteFileBytes(Path("bad.bbk"), FileWithStream(plain, document));

  const ToolResult check = Run({"validate", Path("bad.bbk")});
  EXPECT_EQ(check.exit_code, 1);
  // 0x7F is MaxKey, which has no value, so the first byte of the speed's
  // int32 (36, 0x24) reads as the type of an unknown element at at + 7 with
  // an empty name, and its value, where validation stops, at at + 9.
  const std::string where = ": stream 0: decoded offset " + std::to_string(at + 9) + ": ";
  // The check is split around the record's name: this part fixes the place, the next one the
  // reason, and what stands between them is left open.
  EXPECT_EQ(check.out.rfind(Path("bad.bbk") + where + "record ", 0), 0u) << check.out;
  EXPECT_NE(check.out.find(" holds a malformed element\n"), std::string::npos) << check.out;
  for (const char* format : {"csv", "gpx", "geojson"}) {
    SCOPED_TRACE(format);
    const ToolResult r = Run({"export", Path("bad.bbk"), "--format", format, "-o", Path("out")});
    EXPECT_EQ(r.exit_code, 1);
    ExpectOneLineError(r);
    EXPECT_NE(r.err.find(": the document is damaged"), std::string::npos) << r.err;
    // An export that fails at the seventh record must not leave the six before it behind as a file
    // that looks complete.
    EXPECT_FALSE(FileExists(Path("out")));
  }
  EXPECT_EQ(Run({"info", Path("bad.bbk")}).exit_code, 1);
  EXPECT_EQ(Run({"dump", "--ndjson", Path("bad.bbk")}).exit_code, 1);
}

TEST_F(ToolTest, SizesTheHeaderGetsWrongFailCleanly) {
  const std::vector<uint8_t> plain = ReadFileBytes(WritePlainFile(Path("plain.bbk")));
  const std::vector<uint8_t> document = StreamOf(plain);
  // FileWithStream compresses the document again, so member + 1 is one byte too many only because
  // Gzip gives the same size for the same input.
  const int64_t member = static_cast<int64_t>(Gzip(document).size());
  const int64_t size = static_cast<int64_t>(document.size());
  struct Case {
    const char* name;
    int64_t assize, bsize;
    std::string reason;  // the end of the one-line error
  };
  // Each case makes one size wrong and keeps the other true. member + 1 puts the stream's end one
  // byte past the file's; 2147483647 is the largest int32; size - 40 contradicts the length the
  // document declares in its first bytes. The reasons are compared in full, so their wording must
  // match what the tool prints, letter for letter.
  const Case cases[] = {
      {"stream longer than the file", member + 1, size,
       "not a readable black-box file: Invalid JSON file, parse length exception!"},
      {"decoded size beyond any document", member, 2147483647,
       "stream 0 offset 0: the stream cannot be decoded: Memory allow failed!"},
      {"decoded size too small", member, size - 40,
       "stream 0 offset 0: the document declares " + std::to_string(size) +
           " bytes, the stream holds " + std::to_string(size - 40)},
      {"decoded size negative", member, -5,
       "stream 0 offset 0: the stream cannot be decoded: Memory allow failed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(Path("bad.bbk"), FileWithStream(plain, document, c.assize, c.bsize));
    for (const char* format : {"csv", "geojson"}) {
      const ToolResult r = Run({"export", Path("bad.bbk"), "--format", format, "-o", Path("out")});
      EXPECT_EQ(r.exit_code, 1);
      ExpectOneLineError(r);
      EXPECT_EQ(r.err, "bbkconv: " + Path("bad.bbk") + ": " + c.reason + "\n");
      EXPECT_FALSE(FileExists(Path("out")));
    }
    // validate describes these files in its own way, so only its exit code is checked.
    EXPECT_EQ(Run({"validate", Path("bad.bbk")}).exit_code, 1);
  }
}

TEST_F(ToolTest, DamagedFilesFailInOneLineAndLeaveNoOutput) {
  const std::string good = WriteStatusFile(Path("good.bbk"));
  for (const Damage& d : Damages()) {
    if (std::string(d.name) == "trailing bytes") continue;  // still readable
    SCOPED_TRACE(d.name);
    std::vector<uint8_t> bytes = ReadFileBytes(good);
    d.apply(&bytes);
    WriteFileBytes(Path("bad.bbk"), bytes);
    // merge takes its output first and its inputs after it, while dump and export name theirs with
    // -o. info writes no file, but the check for one runs after it as well.
    const std::vector<std::vector<std::string>> commands = {
        {"info", Path("bad.bbk")},
        {"dump", Path("bad.bbk"), "-o", Path("out")},
        {"export", Path("bad.bbk"), "--format", "gpx", "-o", Path("out")},
        {"export", Path("bad.bbk"), "--format", "csv", "-o", Path("out")},
        {"merge", Path("out"), Path("bad.bbk")},
    };
    for (const auto& args : commands) {
      SCOPED_TRACE(args[0]);
      const ToolResult r = Run(args);
      EXPECT_EQ(r.exit_code, 1);
      ExpectOneLineError(r);
      EXPECT_FALSE(FileExists(Path("out")));
    }
  }
}

// A stream nested far past the limit is refused, with the file, the stream,
// the offset of the first container past the limit and the limit, by every
// command that reads documents, before libbson's recursive readers could
// exhaust the tool's stack; a stream exactly at the limit is read.
TEST_F(ToolTest, DeepNestingIsRefusedWithItsPlace) {
  const std::vector<uint8_t> plain = ReadFileBytes(WritePlainFile(Path("plain.bbk")));
  const std::string deep = Path("deep.bbk");
  WriteFileBytes(deep, FileWithStream(plain, NestedDoc(100000)));
  // Level 101 of the nested stream starts 100 levels of 7 bytes in.
  const std::string problem = "offset 700: the document nests deeper than the limit of 100 levels";

  const ToolResult check = Run({"validate", deep});
  EXPECT_EQ(check.exit_code, 1) << check.err;
  // The nested stream holds no records either.
  const std::string no_records =
      ": stream 0: decoded offset 0: error: the document has no \"bson\" array\n";
  // Two problems on two lines: validate goes on to look for records after it has refused the
  // nesting.
  EXPECT_EQ(check.out, deep +
                           ": stream 0: decoded offset 700: error: the document nests deeper than "
                           "100 levels\n" +
                           deep + no_records);
  struct Case {
    std::vector<std::string> args;
    std::string where;  // how the command names the stream
  };
  // dump puts a comma after the stream's number, where info and export put a space.
  const Case cases[] = {
      {{"info", deep}, "stream 0 "},
      {{"info", "--json", deep}, "stream 0 "},
      {{"dump", deep, "-o", Path("out")}, "stream 0, "},
      {{"dump", "--ndjson", deep, "-o", Path("out")}, "stream 0, "},
      {{"export", deep, "--format", "csv", "-o", Path("out")}, "stream 0 "},
      {{"export", deep, "--format", "gpx", "-o", Path("out")}, "stream 0 "},
      {{"export", deep, "--format", "geojson", "-o", Path("out")}, "stream 0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const ToolResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, 1) << "-1 is a signal: " << r.err;
    EXPECT_EQ(r.err, "bbkconv: " + deep + ": " + c.where + problem + "\n");
    EXPECT_FALSE(FileExists(Path("out")));
  }

  const std::string limit = Path("limit.bbk");
  WriteFileBytes(limit, FileWithStream(plain, NestedDoc(100)));
  // The exit code is still 1, but only for the lack of records. That the output has no line about
  // nesting shows that 100 levels are accepted.
  const ToolResult valid = Run({"validate", limit});
  EXPECT_EQ(valid.exit_code, 1) << valid.out;
  EXPECT_EQ(valid.out, limit + no_records);
  const ToolResult dump = Run({"dump", limit});
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  const Json::Value whole = Parse(dump.out);
  const Json::Value* level = &whole;
  // Walks 99 steps down from level 1. Each level passed must be an object with the one member "0",
  // and the pointer ends at level 100. It points into whole, so nothing is copied.
  for (int depth = 1; depth < 100; ++depth) {
    ASSERT_TRUE(level->isObject()) << "level " << depth;
    ASSERT_EQ(level->size(), 1u) << "level " << depth;
    level = &(*level)["0"];
  }
  EXPECT_TRUE(level->isObject());
  EXPECT_EQ(level->size(), 0u) << "level 100, the deepest, is empty";
}

TEST_F(ToolTest, ExitCodes) {
  const std::string file = WriteStatusFile(Path("s.bbk"));
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  // Code 2 is for a command line that can't be carried out as given: no command, an unknown one,
  // an absent or unknown format, a time out of range, --from after --to, a malformed offset. Code
  // 1 is for input that can't be read, and one unreadable file is enough even when another in the
  // same call is good.
  const Case cases[] = {
      {{}, 2},
      {{"frobnicate"}, 2},
      {{"export", file}, 2},
      {{"export", file, "--format", "shp"}, 2},
      {{"export", file, "--format", "csv", "--from", "25:00:00"}, 2},
      {{"export", file, "--format", "csv", "--from", "10:00:05", "--to", "10:00:01"}, 2},
      {{"export", file, "--format", "gpx", "--utc-offset", "8h"}, 2},
      {{"info", Path("missing.bbk")}, 1},
      {{"info", file, Path("missing.bbk")}, 1},
      {{"info", file}, 0},
      {{"--help"}, 0},
      {{"export", "--help"}, 0},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const ToolResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    if (c.code != 0) {
      // Only the prefix is required here, not a single line as in ExpectOneLineError.
      EXPECT_EQ(r.err.rfind("bbkconv: ", 0), 0u) << r.err;
    }
  }
}

TEST_F(ToolTest, VersionAndHelpWithExamples) {
  const ToolResult version = Run({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  // The two literals are joined at compile time, so BBK_VERSION_STRING has to be a string literal
  // macro.
  EXPECT_EQ(version.out, BBK_VERSION_STRING "\n");
  for (const char* command : {"info", "dump", "validate", "export", "write", "merge"}) {
    SCOPED_TRACE(command);
    const ToolResult help = Run({command, "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("Example"), std::string::npos) << help.out;
  }
  EXPECT_NE(Run({"export", "--help"}).out.find("--utc-offset"), std::string::npos);
}

TEST_F(ToolTest, LibraryLinesOnlyWithVerbose) {
  const std::string file = WriteStatusFile(Path("s.bbk"));
  EXPECT_EQ(Run({"info", file}).err, "");
  const ToolResult verbose = Run({"info", "--verbose", file});
  // The newline in front of the text demands that it start a line of its own and that something
  // come before it on standard error.
  EXPECT_NE(verbose.err.find("\nbson - Begin convert Bson-> bbk! g_timelist size:0\n"),
            std::string::npos)
      << verbose.err;
}

TEST_F(ToolTest, CsvRoundTripThroughTheWriter) {
  for (auto write : {&WriteStatusFile, &WriteFullFile, &WritePlainFile}) {
    const std::string file = write(Path("day.bbk"));
    ASSERT_EQ(Run({"export", file, "--format", "csv", "-o", Path("a.csv")}).exit_code, 0);
    // The id T9 differs from the recorder's, so finding it in b.bbk's header shows that it came
    // from --terid.
    const ToolResult w =
        Run({"write", "--from-csv", Path("a.csv"), "--terid", "T9", Path("b.bbk")});
    ASSERT_EQ(w.exit_code, 0) << w.err;
    ASSERT_EQ(Run({"export", Path("b.bbk"), "--format", "csv", "-o", Path("b.csv")}).exit_code, 0);
    // Equal bytes mean that the exported columns survive being written and read back, whichever
    // family the day came from.
    EXPECT_EQ(ReadFileBytes(Path("a.csv")), ReadFileBytes(Path("b.csv")));
    const std::vector<uint8_t> csv = ReadFileBytes(Path("b.csv"));
    // The header line and twelve records.
    EXPECT_EQ(Lines(std::string(csv.begin(), csv.end())).size(), 13u);
    const Json::Value info = Parse(Run({"info", "--json", Path("b.bbk")}).out);
    EXPECT_EQ(info["header"]["terid"].asString(), "T9");
  }
}

TEST_F(ToolTest, WriteRejectsBadCsvAndWritesNothing) {
  struct Case {
    const char* name;
    const char* csv;
    const char* error;
  };
  const Case cases[] = {
      {"unknown column", "time,colour\r\n",
       "1: column colour: expected the name of a column of this CSV"},
      {"repeated column", "speed,speed\r\n", "1: column speed: expected once, found twice"},
      {"short row", "time,speed\r\n2026-12-22 10:00:00\r\n",
       "2: column speed: expected a field; the row has 1 fields, the header 2"},
      {"bad number", "time,speed\r\n2026-12-22 10:00:00,70000\r\n",
       "2: column speed: expected a whole number from 0 to 65535, got '70000'"},
      {"bad time", "time\r\n2026-12-22T10:00:00\r\n",
       "2: column time: expected a calendar time YYYY-MM-DD HH:MM:SS, got '2026-12-22T10:00:00'"},
      {"open quote", "time,input1Name\r\n2026-12-22 10:00:00,\"abc\r\n",
       "2: expected a closing quote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string csv(c.csv);
    WriteFileBytes(Path("in.csv"), std::vector<uint8_t>(csv.begin(), csv.end()));
    const ToolResult r = Run({"write", "--from-csv", Path("in.csv"), Path("out.bbk")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, Path("in.csv") + ":" + c.error + "\nbbkconv: 1 problem; nothing written\n");
    EXPECT_FALSE(FileExists(Path("out.bbk")));
  }
}

TEST_F(ToolTest, WriteReadsQuotedFieldsAndStandardInput) {
  // Input 1 in alarm, so that its name is stored.
  const std::string csv =
      "gpsValid,speed,time,inputsValid,input1Level,input1Name\n"
      "1,36,2026-12-22 10:00:00,1,0,\"a,\"\"b\"\"\"\n";
  WriteFileBytes(Path("in.csv"), std::vector<uint8_t>(csv.begin(), csv.end()));
  // "-" makes write read standard input, which Run connects to in.csv.
  const ToolResult w = Run({"write", "--from-csv", "-", Path("out.bbk")}, Path("in.csv"));
  ASSERT_EQ(w.exit_code, 0) << w.err;
  const ToolResult r = Run({"export", Path("out.bbk"), "--format", "csv"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u);
  // The CSV has gpsValid and speed before time, yet the exported row starts with the time and has
  // 36 further on: columns are matched by the names in the header, not by position.
  EXPECT_EQ(lines[1].rfind("2026-12-22 10:00:00,1,0,0,0,36,", 0), 0u) << lines[1];
  // The commas on both sides show that the name, a,"b" once unquoted, came back as one whole field
  // with its quotes doubled again.
  EXPECT_NE(lines[1].find(",\"a,\"\"b\"\"\","), std::string::npos) << lines[1];
}

// Under --alarm-form auto the documents carry alarm arrays only when every
// row shows the inputs that such files read back as; one row that does not,
// however late, makes it the alarm object. --compression zlib is taken too.
TEST_F(ToolTest, WriteChoosesTheAlarmFormFromEveryRow) {
  const std::string header =
      "time,inputsValid,input1Level,input2Level,input3Level,input4Level,"
      "input5Level,input6Level,input7Level,input8Level,input9Level\n";
  // inputsValid 0 and all nine levels 1, the state for which the arrays are chosen.
  const std::string array_row = ",0,1,1,1,1,1,1,1,1,1\n";
  std::string arrays = header;
  for (int i = 0; i < 5; ++i) arrays += "2026-12-22 10:00:0" + std::to_string(i) + array_row;
  // Five rows that allow the arrays, then a sixth with valid inputs and input 1 at level 0. A
  // choice made from the first rows alone would get this one wrong.
  const std::string late = arrays + "2026-12-22 10:00:09,1,0,1,1,1,1,1,1,1,1\n";
  // csv is a reference, so arrays and late must outlive the table, as they do here.
  const struct {
    const std::string& csv;
    const char* key;
  } cases[] = {{arrays, "\"alarms\" : ["}, {late, "\"alarm\" : {"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    WriteFileBytes(Path("in.csv"), std::vector<uint8_t>(c.csv.begin(), c.csv.end()));
    // No --alarm-form is passed, so this exercises the tool's default.
    const ToolResult w =
        Run({"write", "--from-csv", Path("in.csv"), "--compression", "zlib", Path("out.bbk")});
    ASSERT_EQ(w.exit_code, 0) << w.err;
    const ToolResult d = Run({"dump", Path("out.bbk")});
    ASSERT_EQ(d.exit_code, 0) << d.err;
    EXPECT_NE(d.out.find(c.key), std::string::npos) << d.out;
    const ToolResult r = Run({"export", Path("out.bbk"), "--format", "csv"});
    // Counts newlines to get the expected lines: six for the arrays, seven with the late row,
    // header included. Neither form may drop a row.
    EXPECT_EQ(Lines(r.out).size(),
              static_cast<size_t>(std::count(c.csv.begin(), c.csv.end(), '\n')));
  }
  // The bad rows before and after the one that rules the arrays out are all
  // named.
  const std::string bad =
      "time,inputsValid,input1Level,speed\n2026-12-22 10:00:00,0,1,70000\n"
      "2026-12-22 10:00:01,1,0,5\n2026-12-22 10:00:02,0,1,80000\n";
  WriteFileBytes(Path("bad.csv"), std::vector<uint8_t>(bad.begin(), bad.end()));
  const ToolResult w = Run({"write", "--from-csv", Path("bad.csv"), Path("bad.bbk")});
  EXPECT_EQ(w.exit_code, 1);
  EXPECT_NE(w.err.find("bad.csv:2: column speed"), std::string::npos) << w.err;
  EXPECT_NE(w.err.find("bad.csv:4: column speed"), std::string::npos) << w.err;
  EXPECT_FALSE(FileExists(Path("bad.bbk")));
}

TEST_F(ToolTest, MergeJoinsTheFilesOfOneRecorder) {
  std::vector<StatusRecord> day = StatusDay();
  const HeaderInfo info = [] {
    HeaderInfo h;
    // All fields but the id are zero. strcpy needs kRecorderId to fit into terminalId with its
    // NUL.
    std::memset(&h, 0, sizeof(h));
    std::strcpy(h.terminalId, kRecorderId);
    return h;
  }();
  // The halves overlap: records 0 to 6 here and 4 to 11 in the second, 15 in all. The merged file
  // must hold 12, so the three shared samples, 4 to 6, are kept once. The second file's start
  // time, 10:00:04, belongs to record 4.
  const std::vector<StatusRecord> first(day.begin(), day.begin() + 7);
  const std::vector<StatusRecord> second(day.begin() + 4, day.end());
  ASSERT_TRUE(ConvertBBKStructToBsonFile(nullptr, "2026-12-22 10:00:00", &first,
                                         Path("a.bbk").c_str(), &info));
  ASSERT_TRUE(ConvertBBKStructToBsonFile(nullptr, "2026-12-22 10:00:04", &second,
                                         Path("b.bbk").c_str(), &info));
  const ToolResult r = Run({"merge", Path("m.bbk"), Path("a.bbk"), Path("b.bbk")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Json::Value merged = Parse(Run({"info", "--json", Path("m.bbk")}).out);
  EXPECT_EQ(merged["header"]["terid"].asString(), kRecorderId);
  EXPECT_EQ(merged["streams"][0]["records"]["status"].asInt(), 12);
  EXPECT_EQ(merged["streams"][0]["track"]["last"].asString(), "2026-12-22 10:00:11");
}

// Every output file is a new version that replaces the former one whole,
// with its mode, leaving nothing beside it; standard output receives the
// same bytes; a device that takes nothing fails the command in one line.
TEST_F(ToolTest, OutputsReplaceTheirTargetWhole) {
  const std::string day = WriteStatusFile(Path("day.bbk"));
  std::filesystem::create_directory(Path("out"));
  const std::string out = Path("out/target");
  const std::vector<std::vector<std::string>> commands = {
      {"export", day, "--format", "csv", "-o", out},
      {"dump", day, "-o", out},
      {"merge", out, day},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    // The target is filled again for each command, since the one before has replaced it. Any of
    // this old content left in the result would break the comparison with standard output below.
    WriteFileBytes(out, std::vector<uint8_t>(5000, 'x'));
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    const ToolResult r = Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    struct stat status;
    ASSERT_EQ(stat(out.c_str(), &status), 0);
    // The mask drops the file type bits from st_mode and keeps the permission bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path("out"))) {
      names.push_back(entry.path().filename().string());
    }
    // The directory holds only the target, so a temporary file left next to it would show up here.
    EXPECT_EQ(names, std::vector<std::string>{"target"});

    std::vector<std::string> to_stdout = args;
    // Replaces the output path wherever it stands, so the same line serves -o and merge's first
    // argument.
    std::replace(to_stdout.begin(), to_stdout.end(), out, std::string("-"));
    const ToolResult piped = Run(to_stdout);
    ASSERT_EQ(piped.exit_code, 0) << piped.err;
    const std::vector<uint8_t> file = ReadFileBytes(out);
    EXPECT_EQ(std::string(file.begin(), file.end()), piped.out);

    std::vector<std::string> to_full = args;
    // On Linux /dev/full can be opened, but writes to it fail with "no space left on device", so
    // the error appears only once the output is written.
    std::replace(to_full.begin(), to_full.end(), out, std::string("/dev/full"));
    const ToolResult full = Run(to_full);
    EXPECT_EQ(full.exit_code, 1);
    ExpectOneLineError(full);
  }
}

// True once process pid holds a file in directory open (a deleted one too).
bool HoldsFileIn(pid_t pid, const std::string& directory) {
  // Linux lists a process's open files here as symbolic links. The link of a deleted file keeps
  // its former path with " (deleted)" after it, so comparing the start still finds it. The links
  // show resolved paths, so directory must not contain symbolic links itself.
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    // A descriptor closed in the meantime yields an empty path, which doesn't match. The slash
    // added to directory keeps a sibling whose name merely starts the same from matching.
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.rfind(directory + "/", 0) == 0) return true;
  }
  return false;
}

// A tool killed while it copies standard input leaves nothing in the
// temporary directory: the copy has no name.
TEST_F(ToolTest, KilledWhileReadingStandardInputLeavesNoTemporary) {
  const std::string tmp = Path("tmp");
  std::filesystem::create_directory(tmp);
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child makes the pipe its standard input and closes both pipe descriptors, so that it holds
  // no write end itself. execl returns only on failure; _exit then ends the child without running
  // the test program's exit handlers.
  if (child == 0) {
    dup2(input[0], 0);
    close(input[0]);
    close(input[1]);
    setenv("TMPDIR", tmp.c_str(), 1);
    execl(BBKCONV_TOOL_FILE, BBKCONV_TOOL_FILE, "info", "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  // Three bytes arrive and the write end stays open, so the tool sees neither more data nor the
  // end of its input.
  ASSERT_EQ(write(input[1], "BBK", 3), 3);
  // The tool blocks reading the rest of standard input once its copy is
  // open. Where the file system has no unnamed files the copy has a name
  // for a moment, so wait for the state the tool blocks in: a copy held
  // open and no name left in the directory.
  const auto holds_unnamed_copy = [&] {
    // Both halves are needed: the directory is also empty before the copy exists, and a copy that
    // still has its name is held open too.
    return HoldsFileIn(child, tmp) && std::filesystem::is_empty(tmp);
  };
  bool holding = false;
  // Polls up to 1000 times, 5 ms apart, so it gives up after about five seconds, and stops as soon
  // as the state is seen.
  for (int i = 0; i < 1000 && !(holding = holds_unnamed_copy()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The child is killed and reaped before the ASSERT below, so that it doesn't outlive the test
  // when the copy was never seen. SIGKILL can't be caught, so no cleanup code of the tool can run.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(input[1]);
  ASSERT_TRUE(holding) << "the tool never held an unnamed copy of standard input";
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

}  // namespace
}  // namespace bbkconv_test
