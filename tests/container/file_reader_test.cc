/*
 * Builds black-box images by hand, parses them with BlackBoxFile and checks the directory, the
 * extracted bytes and the exact log lines. A test takes flow text from Entry and wraps it with
 * DirectoryHeader and CraftFile, or lets BuildDirectoryFile place the streams, and parses before
 * it calls FindStream or ExtractStream. The fixture holds a payload, its gzip member and one log
 * capture for the whole test, so loops that expect lines clear the log between cases. Later tests
 * go through disk: they read what the status writer produced and append a stream to a loaded file.
 */
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "container/black_box_file.h"
#include "records/status_encoder.h"
#include "tests/container/crafted_file.h"
#include "tests/test_util.h"
#include "writing/item_array_document.h"

namespace bbkconv_test {
namespace {

using bbkconv::BlackBoxFile;
using bbkconv::StreamKind;

// Many header texts below write 200 as a literal bsize, so a change here must be made there too.
constexpr size_t kPayloadSize = 200;
// Kept as byte escapes so that the encoding of the source file can't alter the expected message.
// Cases append the refused number, such as 7 or -1.
constexpr char kUnsupportedZiptype[] =
    "\xcf\xd6\xd4\xda\xb2\xbb\xd6\xa7\xb3\xd6\xb5\xc4"
    "ZIPTYPE"
    "\xbd\xe2\xce\xf6"
    ":";

// Encodes three bytes at a time into four characters, with line breaks inside the text, so the
// reader has to cope with both padding and line ends.
std::string Base64Lines(const std::vector<uint8_t>& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // n is below 3 only in the last group. The missing bytes stay zero in bits, and '=' replaces
    // the characters they would have filled: a lone 0x4D becomes 0x4D0000, which gives the indices
    // 19 and 16 and so "TQ==".
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t bits = static_cast<uint32_t>(bytes[i]) << 16;
    if (n > 1) bits |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (n > 2) bits |= bytes[i + 2];
    text += kAlphabet[(bits >> 18) & 63];
    text += kAlphabet[(bits >> 12) & 63];
    text += n > 1 ? kAlphabet[(bits >> 6) & 63] : '=';
    text += n > 2 ? kAlphabet[bits & 63] : '=';
    // 19 groups of 4 characters come from 57 input bytes. A text of exactly 57 bytes therefore
    // ends in CRLF followed by the final newline.
    if ((i / 3 + 1) % 19 == 0) text += "\r\n";  // 76 characters a line
  }
  return text + "\n";
}

// A one-stream directory entry and header, written out by hand.
std::string Entry(int64_t assize, int64_t bsize, int64_t spos, const std::string& ziptype = "5") {
  // epos is derived: assize 100 at spos 481 gives 581. The sum is done in 64 bits, so even an
  // assize of 2147483647 doesn't overflow here. ziptype goes in without quotes, which lets a case
  // pass null as a JSON null.
  return "{\"assize\":" + std::to_string(assize) + ",\"bsize\":" + std::to_string(bsize) +
         ",\"epos\":" + std::to_string(spos + assize) +
         ",\"name\":1,\"spos\":" + std::to_string(spos) + ",\"ziptype\":" + ziptype + "}";
}
// flow is inserted as raw JSON, so a case can pass an object, or an array with elements that are
// not entries.
std::string DirectoryHeader(const std::string& flow, const std::string& version = "1.0.2") {
  return "{\"flow\":" + flow + ",\"version\":\"" + version + "\"}\n";
}

// bytes comes by value, so the caller's image stays whole. drop must not exceed its size, or the
// unsigned subtraction wraps.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

bool Parse(BlackBoxFile* file, const std::vector<uint8_t>& bytes) {
  return file->ParseHeader(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// A failure gives an empty vector, so comparing the result with a non-empty payload also proves
// that the extraction succeeded.
std::vector<uint8_t> Extracted(const BlackBoxFile& file, int32_t index) {
  std::unique_ptr<uint8_t[]> out;
  int32_t length = -1;
  if (!file.ExtractStream(index, &out, &length)) return {};
  return std::vector<uint8_t>(out.get(), out.get() + length);
}

class FileReaderTest : public ::testing::Test {
 protected:
  FileReaderTest() : payload_(Pattern(kPayloadSize, 1)), member_(GzipMember(payload_)) {}

  int64_t member_size() const { return static_cast<int64_t>(member_.size()); }
  // An area of 480 puts the separator at index 480 and member_ at 481, the spos that most entries
  // name. This holds only while the header text fits into 480 bytes.
  std::vector<uint8_t> OneStreamFile(const std::string& flow) const {
    return CraftFile(DirectoryHeader(flow), 480, member_);
  }
  // Brings the messages into the form LogCapture keeps, so a whole log can be compared at once,
  // with order and number of lines.
  std::vector<std::string> Lines(std::initializer_list<std::string> messages) const {
    std::vector<std::string> lines;
    for (const std::string& m : messages) lines.push_back(LogCapture::Line(m));
    return lines;
  }

  LogCapture log_;
  std::vector<uint8_t> payload_;
  // Must stay declared after payload_: members are built in declaration order, and the constructor
  // compresses payload_ to make this one.
  std::vector<uint8_t> member_;
};

// Each image must be refused with exactly one log line, and the refused file must have nothing to
// extract.
TEST_F(FileReaderTest, RejectsMalformedFiles) {
  const int64_t m = member_size();
  // Valid by itself, so a flow that combines it with something bad fails for the bad part alone.
  const std::string good_entry = Entry(m, kPayloadSize, 481);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // Compared as a whole, including the position the JSON parser reports: the text {"version":
    // has 11 characters, so its error is at column 12.
    std::string message;
  };
  // Several numbers would pass if they were cut to 32 bits or only summed. 4294967301 is 2^32 + 5
  // and would become the valid ziptype 5, and 4294967296 would become 0. An spos of 482 ends one
  // byte past the file. The assizes m + 100 and -100 add up to a harmless m, so each entry has to
  // be checked as well as the sum. 2147483647 plus an offset of 481 no longer fits a signed 32-bit
  // value. Raw types are measured by bsize, so 11 fails against a body of 10 bytes.
  const Case cases[] = {
      {"header text is not JSON", CraftFile("{\"version\":", 0, member_),
       "Parse Json failed! * Line 1, Column 12\n"
       "  Syntax error: value, object or array expected.\n"},
      {"root is an array", CraftFile("[1,2]\n", 0, member_), "Parse Json failed! "},
      {"root is null: a 1.0.0 header without keys", CraftFile("null\n", 0, member_),
       "ZipType field is invalid."},
      {"nesting deeper than the reader allows", CraftFile(std::string(2000, '['), 0, member_),
       "Parse Json failed! Exceeded stackLimit in readValue()."},
      {"empty header text", CraftFile("", 0, member_),
       "Parse Json failed! * Line 1, Column 1\n"
       "  Syntax error: value, object or array expected.\n"},
      {"1.0.0 without ziptype",
       CraftFile("{\"assize\":" + std::to_string(m) + ",\"bsize\":200}\n", 0, member_),
       "ZipType field is invalid."},
      {"1.0.0 ziptype as text",
       CraftFile("{\"assize\":10,\"bsize\":200,\"ziptype\":\"5\"}\n", 0, member_),
       "ZipType field is invalid."},
      {"1.0.0 ziptype as a real number",
       CraftFile("{\"assize\":10,\"bsize\":200,\"ziptype\":5.0}\n", 0, member_),
       "ZipType field is invalid."},
      {"1.0.0 ziptype beyond 32 bits",
       CraftFile("{\"assize\":10,\"bsize\":200,\"ziptype\":4294967301}\n", 0, member_),
       "ZipType field is invalid."},
      {"1.0.0 both sizes 0", CraftFile(SingleStreamHeader(5, 0, 0), 0, member_),
       "Invalid size field."},
      {"1.0.0 both sizes beyond 32 bits",
       CraftFile(SingleStreamHeader(5, 4294967296, 4294967296), 0, member_), "Invalid size field."},
      {"ziptype 7", CraftFile(SingleStreamHeader(7, m, 200), 0, member_),
       std::string(kUnsupportedZiptype) + "7"},
      {"ziptype -1", CraftFile(SingleStreamHeader(-1, m, 200), 0, member_),
       std::string(kUnsupportedZiptype) + "-1"},
      {"1.0.0 without a NUL byte", BytesOf(SingleStreamHeader(5, 10, 200)),
       "invalid parse for bbk file!"},
      {"1.0.0 cut inside its stream", Cut(CraftFile(SingleStreamHeader(5, m, 200), 0, member_), 1),
       "Invalid JSON file, parse length exception!"},
      {"1.0.0 negative assize", CraftFile(SingleStreamHeader(5, -1, 200), 0, member_),
       "Invalid JSON file, parse length exception!"},
      {"1.0.0 raw bsize beyond the room",
       CraftFile(SingleStreamHeader(4, 10, 11), 0, Pattern(10, 2)),
       "Invalid JSON file, parse length exception!"},
      {"1.0.0 raw negative bsize", CraftFile(SingleStreamHeader(4, 10, -1), 0, Pattern(10, 2)),
       "Invalid JSON file, parse length exception!"},
      {"directory without flow", CraftFile("{\"version\":\"1.0.2\"}\n", 480, member_),
       "ZipType field is invalid."},
      {"flow is an object", OneStreamFile(good_entry), "ZipType field is invalid."},
      {"first entry is a number", OneStreamFile("[5," + good_entry + "]"),
       "ZipType field is invalid."},
      {"first entry without ziptype", OneStreamFile("[{\"assize\":10,\"bsize\":10}]"),
       "ZipType field is invalid."},
      {"first entry ziptype null", OneStreamFile("[" + Entry(m, 200, 481, "null") + "]"),
       "ZipType field is invalid."},
      {"entry with both sizes 0", OneStreamFile("[" + good_entry + "," + Entry(0, 0, 481) + "]"),
       "Invalid size field."},
      {"directory ziptype 9", OneStreamFile("[" + Entry(m, 200, 481, "9") + "]"),
       std::string(kUnsupportedZiptype) + "9"},
      {"directory without a NUL byte", BytesOf(DirectoryHeader("[" + good_entry + "]")),
       "invalid parse for bbk file!"},
      {"directory file cut inside its stream", Cut(OneStreamFile("[" + good_entry + "]"), 1),
       "Invalid JSON file, parse length exception!"},
      {"spos past the end", OneStreamFile("[" + Entry(m, 200, 482) + "]"),
       "Invalid JSON file, parse length exception!"},
      {"negative spos", OneStreamFile("[" + Entry(m, 200, -5) + "]"),
       "Invalid JSON file, parse length exception!"},
      {"negative assize hiding a large one",
       OneStreamFile("[" + Entry(m + 100, 200, 481) + "," + Entry(-100, 200, 481) + "]"),
       "Invalid JSON file, parse length exception!"},
      {"assize near the 32-bit limit", OneStreamFile("[" + Entry(2147483647, 200, 481) + "]"),
       "Invalid JSON file, parse length exception!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The capture belongs to the fixture, so lines of the case before would otherwise be compared
    // too.
    log_.Clear();
    BlackBoxFile file;
    EXPECT_FALSE(Parse(&file, c.bytes));
    EXPECT_EQ(log_.lines(), Lines({c.message}));
    // Extraction is tried after the failure because a caller may ignore the result of the parse.
    std::unique_ptr<uint8_t[]> out;
    int32_t length = 0;
    EXPECT_FALSE(file.ExtractStream(0, &out, &length));
  }
}

// One object parses a good file and then a bad one. Neither the entries nor the stream of the
// first may remain reachable.
TEST_F(FileReaderTest, FailedParseLeavesNoDirectoryOfTheFormerFile) {
  const std::string good_entry = Entry(member_size(), kPayloadSize, 481);
  const std::vector<uint8_t> good = OneStreamFile("[" + good_entry + "]");
  const std::vector<uint8_t> single =
      CraftFile(SingleStreamHeader(5, member_size(), 200), 0, member_);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // Entries left after the failed parse. The 1.0.0 case leaves 1, because its single entry is
    // already recorded when the length check fails; the directory cases leave none.
    int32_t count;
  };
  // In the second case the first entry matches the former file byte for byte, so a leftover entry
  // would extract without trouble and only the count and the refusal reveal it.
  const Case cases[] = {
      {"header text is not JSON", CraftFile("{\"version\":", 0, member_), 0},
      // The first stream still lies where the former file had it.
      {"entry with both sizes 0", OneStreamFile("[" + good_entry + "," + Entry(0, 0, 481) + "]"),
       0},
      {"directory cut inside its stream", Cut(good, 1), 0},
      {"1.0.0 cut inside its stream", Cut(single, 1), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlackBoxFile file;
    // Fills the directory first; without this success the checks below would hold for an object
    // that was never used.
    ASSERT_TRUE(Parse(&file, good));
    EXPECT_FALSE(Parse(&file, c.bytes));
    EXPECT_EQ(file.directory().count(), c.count);
    std::unique_ptr<uint8_t[]> out;
    int32_t length = 0;
    // Must fail even where the count is 1: an entry in the table doesn't make its stream readable.
    EXPECT_FALSE(file.ExtractStream(0, &out, &length));
  }
}

// Covers a null pointer with a positive size, then a valid pointer with the sizes 0 and -1. These
// are refused without a log line, unlike malformed content.
TEST_F(FileReaderTest, RefusesEmptyInputSilently) {
  BlackBoxFile file;
  // Gives the size checks a pointer that is not null, so only the size can be the reason for the
  // refusal.
  const uint8_t byte = 0;
  EXPECT_FALSE(file.ParseHeader(nullptr, 10));
  EXPECT_FALSE(file.ParseHeader(&byte, 0));
  EXPECT_FALSE(file.ParseHeader(&byte, -1));
  EXPECT_TRUE(log_.lines().empty());
}

// Produces what a file holds for a payload: types 2 and 5 are compressed, 3 and 6 are compressed
// and then written as base64, and the others are stored as they are.
std::vector<uint8_t> StoredForm(int32_t ziptype, const std::vector<uint8_t>& payload) {
  if (ziptype == 2 || ziptype == 5) return GzipMember(payload);
  if (ziptype == 3 || ziptype == 6) return BytesOf(Base64Lines(GzipMember(payload)));
  return payload;
}

// Runs each of the seven types through both layouts, the directory and the single stream of 1.0.0,
// and expects the same document from either.
TEST_F(FileReaderTest, DecodesEveryStorageType) {
  for (int32_t ziptype = 0; ziptype <= 6; ++ziptype) {
    SCOPED_TRACE("ziptype " + std::to_string(ziptype));
    std::vector<uint8_t> expected = payload_;
    // Type 1 counts a NUL as part of its document, so 200 stored bytes come back as 201.
    if (ziptype == 1) expected.push_back(0);
    const std::vector<uint8_t> stored = StoredForm(ziptype, payload_);
    const int64_t stored_size = static_cast<int64_t>(stored.size());
    const bool raw = ziptype == 0 || ziptype == 1 || ziptype == 4;

    DirectoryLayout layout;
    layout.ziptype = ziptype;
    layout.streams = {Stream(stored, kPayloadSize)};
    const std::vector<uint8_t> files[] = {
        BuildDirectoryFile(layout),
        CraftFile(SingleStreamHeader(ziptype, stored_size, kPayloadSize), 0, stored),
    };
    for (const std::vector<uint8_t>& bytes : files) {
      BlackBoxFile file;
      ASSERT_TRUE(Parse(&file, bytes));
      EXPECT_EQ(file.ziptype, ziptype);
      EXPECT_EQ(file.directory().count(), 1);
      // Raw types take their stored size from bsize, the others from assize. For base64 that is
      // the length of the text, line breaks included.
      EXPECT_EQ(file.directory().entry(0).stored_size,
                raw ? static_cast<int32_t>(kPayloadSize) : stored_size);
      std::unique_ptr<uint8_t[]> out;
      int32_t length = 0;
      ASSERT_TRUE(file.ExtractStream(0, &out, &length));
      ASSERT_EQ(length, static_cast<int32_t>(expected.size()));
      EXPECT_EQ(std::vector<uint8_t>(out.get(), out.get() + length), expected);
      // The NUL lies at index length, outside the counted bytes. It is checked only for the gzip
      // types, whose output buffer has room for it.
      if (!raw) {
        EXPECT_EQ(out[length], 0) << "a NUL follows the decoded bytes";
      }
    }
  }
  EXPECT_TRUE(log_.lines().empty());
}

// The kind numbers 1, 2 and 3 in the entries correspond to kBbk, kSv and kBwc. Two streams share
// kind 3, so only the camera id tells them apart.
TEST_F(FileReaderTest, FindsStreamsByKindAndCameraId) {
  DirectoryLayout layout;
  layout.version = "1.1.0";
  // Without this flag the entries would carry no camera id, and CAM1 and CAM2 could not be found.
  layout.write_bwc = true;
  layout.streams = {Stream(member_, kPayloadSize, 1), Stream(member_, kPayloadSize, 2),
                    Stream(member_, kPayloadSize, 3, "CAM1"),
                    Stream(member_, kPayloadSize, 3, "CAM2")};
  BlackBoxFile file;
  ASSERT_TRUE(Parse(&file, BuildDirectoryFile(layout)));
  ASSERT_EQ(file.directory().count(), 4);
  struct Case {
    StreamKind kind;
    const char* bwc;
    int32_t expected;
  };
  const Case cases[] = {{StreamKind::kBbk, "", 0},
                        {StreamKind::kSv, "", 1},
                        {StreamKind::kBwc, "CAM1", 2},
                        {StreamKind::kBwc, "CAM2", 3}};
  for (const Case& c : cases) EXPECT_EQ(file.FindStream(c.kind, c.bwc), c.expected) << c.bwc;
  // Checked before the failing lookups, to show that a successful one logs nothing.
  EXPECT_TRUE(log_.lines().empty());

  // Kind and id must both match exactly. An empty id is no wildcard for camera streams, an id
  // given with kBbk isn't ignored, and CAM doesn't match CAM1 as a prefix.
  EXPECT_EQ(file.FindStream(StreamKind::kBwc, ""), -1);
  EXPECT_EQ(file.FindStream(StreamKind::kBbk, "CAM1"), -1);
  EXPECT_EQ(file.FindStream(StreamKind::kBwc, "CAM"), -1);
  EXPECT_EQ(log_.lines(), Lines({"no matched stream: stream name = 3, bwcid = ",
                                 "no matched stream: stream name = 1, bwcid = CAM1",
                                 "no matched stream: stream name = 3, bwcid = CAM"}));
  // All four streams hold the same member, so this shows that each entry can be read, while the
  // indices above show which one was found.
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Extracted(file, i), payload_);
}

// An unusable entry after the first ends the walk without an error, and what was read before it
// stays valid. As the first entry it makes the parse fail, as RejectsMalformedFiles shows.
TEST_F(FileReaderTest, DirectoryWalkStopsAtTheFirstEntryWithoutZiptype) {
  const int64_t m = member_size();
  const std::string first = Entry(m, kPayloadSize, 481);
  std::string twenty_one = "[";
  // One entry more than the limit of 20, to show that the surplus is dropped and not refused.
  for (int i = 0; i < 21; ++i) twenty_one += (i ? "," : "") + first;
  twenty_one += "]";
  struct Case {
    const char* name;
    std::string flow;
    int32_t expected_count;
  };
  // In the third case a valid entry follows the text "x" and still isn't counted, so the walk
  // stops there and doesn't skip ahead.
  const Case cases[] = {
      {"second entry without ziptype", "[" + first + ",{\"assize\":0,\"bsize\":0}]", 1},
      {"second entry with ziptype null", "[" + first + "," + Entry(0, 0, 0, "null") + "]", 1},
      {"second entry not an object", "[" + first + ",\"x\"," + first + "]", 1},
      {"at most 20 entries", twenty_one, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlackBoxFile file;
    // Every entry names the same bytes; the sum rule counts them all.
    std::vector<uint8_t> body;
    // One copy of the member for each counted entry, since the file must be long enough for the
    // sum of their assizes although they overlap.
    for (int i = 0; i < c.expected_count; ++i)
      body.insert(body.end(), member_.begin(), member_.end());
    // 2880 is 360 + 120 * 21, room for the longest flow. The spos of 481 then points into the
    // header area, which does no harm because this test only counts entries and extracts nothing.
    std::vector<uint8_t> bytes = CraftFile(DirectoryHeader(c.flow), 2880, body);
    ASSERT_TRUE(Parse(&file, bytes));
    EXPECT_EQ(file.directory().count(), c.expected_count);
  }
  EXPECT_TRUE(log_.lines().empty());
}

// The same keys are present for each version, so an empty field means that the version doesn't
// read it. terid and date are read for all three.
TEST_F(FileReaderTest, ReadsHeaderTextsOfVersions102And110Only) {
  // io holds a number in third place and ten elements in all. The number must read as an empty
  // text without shifting the later ones, and i10 must be dropped, as there are nine slots.
  const std::string texts =
      "\"cmp\":\"C\",\"date\":\"2024-05-06 07:08:09\",\"dbv\":\"D\",\"dmcu\":\"M\","
      "\"et\":235959,\"io\":[\"i1\",\"i2\",3,\"i4\",\"i5\",\"i6\",\"i7\",\"i8\",\"i9\",\"i10\"],"
      "\"lce\":\"L\",\"st\":10203,\"terid\":\"T1\",";
  struct Case {
    const char* version;
    bool reads_texts;
    int32_t selector;
  };
  // The selector is 2 for 1.0.2 alone. 1.1.0 reads the header texts as well but has selector 0, so
  // one can't be derived from the other.
  const Case cases[] = {{"1.0.1", false, 0}, {"1.0.2", true, 2}, {"1.1.0", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string header = "{" + texts + "\"flow\":[" +
                               Entry(member_size(), kPayloadSize, 481) + "],\"version\":\"" +
                               c.version + "\"}\n";
    BlackBoxFile file;
    ASSERT_TRUE(Parse(&file, CraftFile(header, 480, member_)));
    EXPECT_EQ(file.version, c.version);
    EXPECT_EQ(file.terid, "T1");
    EXPECT_EQ(file.date, "2024-05-06 07:08:09");
    EXPECT_EQ(file.format_version().HasStatusForm102(), c.selector == 2);
    EXPECT_EQ(file.FormatSelector(), c.selector);
    EXPECT_EQ(file.cmp, c.reads_texts ? "C" : "");
    EXPECT_EQ(file.lce, c.reads_texts ? "L" : "");
    EXPECT_EQ(file.dbv, c.reads_texts ? "D" : "");
    EXPECT_EQ(file.dmcu, c.reads_texts ? "M" : "");
    EXPECT_EQ(file.st, c.reads_texts ? 10203 : 0);
    EXPECT_EQ(file.et, c.reads_texts ? 235959 : 0);
    const std::array<std::string, 9> io = {"i1", "i2", "", "i4", "i5", "i6", "i7", "i8", "i9"};
    const std::array<std::string, 9> none{};
    EXPECT_EQ(file.io, c.reads_texts ? io : none);
  }
}

// A missing version key selects the single-stream layout. A terid of the wrong type reads as
// empty, and neither it nor the oversized st stops the parse.
TEST_F(FileReaderTest, ReadsAHeaderWithoutVersionAsVersion100) {
  const std::string header = "{\"assize\":" + std::to_string(member_size()) +
                             ",\"bsize\":200,\"st\":4294967296,\"terid\":7,\"ziptype\":5}\n";
  BlackBoxFile file;
  ASSERT_TRUE(Parse(&file, CraftFile(header, 0, member_)));
  EXPECT_EQ(file.version, "1.0.0");
  EXPECT_EQ(file.terid, "");
  EXPECT_EQ(file.directory().count(), 1);
  EXPECT_EQ(file.directory().entry(0).kind, StreamKind::kUnnamed);
  // With an area of 0 there is no padding, so the stream starts right after the header text and
  // one separator byte.
  EXPECT_EQ(file.directory().entry(0).offset, static_cast<int32_t>(header.size()) + 1);
  EXPECT_EQ(file.FormatSelector(), 0);
  EXPECT_EQ(Extracted(file, 0), payload_);
  // Parsing again still gives one stream.
  ASSERT_TRUE(Parse(&file, CraftFile(header, 0, member_)));
  // A parse must replace the entry of the one before; appending to it would give 2.
  EXPECT_EQ(file.directory().count(), 1);
}

// The parse accepts each of these files, and the fault shows only on extraction. The outputs must
// then be left as they were.
TEST_F(FileReaderTest, ExtractStreamFailures) {
  const int64_t m = member_size();
  struct Case {
    const char* name;
    std::string flow;
    std::vector<uint8_t> stored;
    int32_t index;
    std::vector<std::string> lines;
  };
  // 4294967777 is 2^32 + 481 and would point at the real stream if it were cut to 32 bits. It
  // reads as 0, and such a stream is refused without a log line, as a bad index is. The wrong
  // member has the size of the right one, so only its content can fail. Both bad bsize values are
  // refused with the memory message.
  const Case cases[] = {
      {"negative index", "[" + Entry(m, 200, 481) + "]", member_, -1, {}},
      {"index at the stream count", "[" + Entry(m, 200, 481) + "]", member_, 1, {}},
      {"index beyond the table", "[" + Entry(m, 200, 481) + "]", member_, 20, {}},
      {"spos beyond 32 bits reads as 0", "[" + Entry(m, 200, 4294967777) + "]", member_, 0, {}},
      {"not a gzip member", "[" + Entry(m, 200, 481) + "]", Pattern(member_.size(), 4), 0,
       Lines({"GZipExtract failed!"})},
      {"negative bsize", "[" + Entry(m, -1, 481) + "]", member_, 0,
       Lines({"Memory allow failed!"})},
      {"bsize above the largest stream document", "[" + Entry(m, 167788545, 481) + "]", member_, 0,
       Lines({"Memory allow failed!"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlackBoxFile file;
    ASSERT_TRUE(Parse(&file, CraftFile(DirectoryHeader(c.flow), 480, c.stored)));
    // Drops whatever the parse logged, so the expected lines belong to the extraction alone.
    log_.Clear();
    std::unique_ptr<uint8_t[]> out;
    // A value no extraction returns, so an untouched length can be told from one set to 0.
    int32_t length = -7;
    EXPECT_FALSE(file.ExtractStream(c.index, &out, &length));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, -7);
    EXPECT_EQ(log_.lines(), c.lines);
  }
}

// The second image is 21 bytes long, 20 of text and one separator, while the former entry starts
// at 481. Reading through that entry would go far beyond the new buffer.
TEST_F(FileReaderTest, FailedReparseLeavesNoStaleStreamReadable) {
  BlackBoxFile file;
  DirectoryLayout layout;
  layout.streams = {Stream(member_, kPayloadSize)};
  ASSERT_TRUE(Parse(&file, BuildDirectoryFile(layout)));
  // A later file that fails after its copy was taken: the old table must
  // not be read against the new, shorter buffer.
  ASSERT_FALSE(Parse(&file, CraftFile("{\"version\":\"1.0.2\"}\n", 0, {})));
  std::unique_ptr<uint8_t[]> out;
  int32_t length = 0;
  EXPECT_FALSE(file.ExtractStream(0, &out, &length));
}

// Both ways of loading must name the path in the log, once for each attempt.
TEST_F(FileReaderTest, LoadFileReportsFilesItCannotRead) {
  ScratchDir dir;
  const std::string missing = dir.File("missing.bbk");
  BlackBoxFile file;
  EXPECT_FALSE(file.LoadFile(missing.c_str()));
  EXPECT_FALSE(file.LoadForAppend(missing.c_str()));
  EXPECT_EQ(log_.lines(), Lines({"Open file failed " + missing, "Open file failed " + missing}));
}

// Three records that differ in seconds, position, speed and alarm bit, so swapped or repeated
// records would change the encoded stream.
std::vector<StatusRecord> SampleRecords() {
  std::vector<StatusRecord> records(3);
  for (size_t i = 0; i < records.size(); ++i) {
    StatusRecord& r = records[i];
    r = StatusRecord{};
    // The third field of SYSTEMTIME is the day of the week, so this is Monday, 6 May 2024,
    // 07:08:09, with the seconds rising by one for each record.
    r.time = SYSTEMTIME{2024, 5, 1, 6, 7, 8, static_cast<uint16_t>(9 + i), 0};
    r.gpsValid = 1;
    r.gps0 = 113.5 + i;
    r.gps1 = 22.25;
    r.speed = static_cast<uint16_t>(40 + i);
    r.direction = 90;
    // Sets one different bit for each record: 1, 2 and 4.
    r.alarmBits = 1u << i;
  }
  return records;
}

// The stream document the writer builds for records.
std::vector<uint8_t> ExpectedStatusStream(const std::vector<StatusRecord>& records) {
  // Encodes with the library's own parts, so the round trip compares the reader and the file
  // layout with the encoder; it doesn't check the encoding itself.
  bbkconv::ItemArrayDocument stream("bson");
  bbkconv::StatusEncoding encoding;
  // Must be the form ConvertBBKStructToBsonFile uses, or the bytes differ even when the file is
  // read correctly.
  encoding.alarm_form = bbkconv::AlarmForm::kAlarmObject;
  for (const StatusRecord& r : records) {
    bbkconv::EncodeStatusRecord(r, encoding, stream.BeginItem());
    stream.EndItem();
  }
  const bson_t* doc = stream.Finish();
  // Copied while stream is still alive, since the document comes from it and stream ends with this
  // function.
  return std::vector<uint8_t>(bson_get_data(doc), bson_get_data(doc) + doc->len);
}

// The writer picks the layout: without a HeaderInfo it produces a 1.0.0 file with an unnamed
// stream, and with one a 1.0.2 directory file.
TEST_F(FileReaderTest, RoundTripsFilesOfTheStatusWriter) {
  ScratchDir dir;
  const std::vector<StatusRecord> records = SampleRecords();
  const std::vector<uint8_t> expected = ExpectedStatusStream(records);
  // Starts out zeroed, so the fields not set below are empty texts.
  HeaderInfo info{};
  std::snprintf(info.terminalId, sizeof(info.terminalId), "%s", "TERM-9");
  std::snprintf(info.cmp, sizeof(info.cmp), "%s", "\xb3\xb5\xc1\xbe");  // GBK text
  // Index 8 is the last of the nine input names, which shows that the whole list is carried over.
  std::snprintf(info.inputNames[8], sizeof(info.inputNames[8]), "%s", "door");
  struct Case {
    const char* name;
    const HeaderInfo* info;
    const char* version;
    StreamKind kind;
  };
  const Case cases[] = {{"without HeaderInfo", nullptr, "1.0.0", StreamKind::kUnnamed},
                        {"with HeaderInfo", &info, "1.0.2", StreamKind::kBbk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.version) + ".bbk");
    ASSERT_TRUE(
        ConvertBBKStructToBsonFile("T0", "2024-05-06 07:08:09", &records, path.c_str(), c.info));
    BlackBoxFile file;
    ASSERT_TRUE(file.LoadFile(path.c_str()));
    EXPECT_EQ(file.version, c.version);
    EXPECT_EQ(file.date, "2024-05-06 07:08:09");
    // The terminal id in HeaderInfo takes the place of the argument "T0", while the date comes
    // from the argument in both cases.
    EXPECT_EQ(file.terid, c.info ? "TERM-9" : "T0");
    // The GBK bytes must come back unchanged, without conversion to another encoding.
    EXPECT_EQ(file.cmp, c.info ? "\xb3\xb5\xc1\xbe" : "");
    EXPECT_EQ(file.io[8], c.info ? "door" : "");
    EXPECT_EQ(file.directory().count(), 1);
    EXPECT_EQ(file.directory().entry(0).kind, c.kind);
    EXPECT_EQ(file.directory().entry(0).decoded_size, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(Extracted(file, 0), expected);
    EXPECT_TRUE(file.Close());
  }
}

// Loading for append must yield the same entries as a normal load, because a later append builds
// on them.
TEST_F(FileReaderTest, LoadForAppendKeepsTheDirectory) {
  ScratchDir dir;
  const std::string path = dir.File("two.bbk");
  const std::vector<uint8_t> sv_payload = Pattern(300, 5);
  const std::vector<uint8_t> sv_member = GzipMember(sv_payload);
  DirectoryLayout layout;
  layout.version = "1.0.1";
  layout.streams = {Stream(member_, kPayloadSize, 1), Stream(sv_member, 300, 2)};
  WriteFileBytes(path, BuildDirectoryFile(layout));

  BlackBoxFile file;
  ASSERT_TRUE(file.LoadForAppend(path.c_str()));
  EXPECT_EQ(file.directory().count(), 2);
  const int32_t m = static_cast<int32_t>(member_.size());
  const int32_t s = static_cast<int32_t>(sv_member.size());
  // Two streams give an area of 360 + 2 * 120 = 600 bytes, so with the separator the first stream
  // starts at 601. The second follows without a gap, and its offset equals the end of the first.
  EXPECT_EQ(file.directory().entry(0).offset, 601);
  EXPECT_EQ(file.directory().entry(0).end, 601 + m);
  EXPECT_EQ(file.directory().entry(0).stored_size, m);
  EXPECT_EQ(file.directory().entry(0).decoded_size, 200);
  EXPECT_EQ(file.directory().entry(1).offset, 601 + m);
  EXPECT_EQ(file.directory().entry(1).end, 601 + m + s);
  EXPECT_EQ(file.directory().entry(1).stored_size, s);
  EXPECT_EQ(file.directory().entry(1).decoded_size, 300);
  // The stream data is kept as well as the table, so it can be extracted after this kind of load.
  EXPECT_EQ(Extracted(file, 1), sv_payload);
  EXPECT_TRUE(log_.lines().empty());
}

// Narrower than reading: 1.1.0 can be parsed but not opened for append. A refusal leaves no log
// line, so the return value is the only sign of it.
TEST_F(FileReaderTest, ParseForAppendAcceptsOnlyVersions101And102) {
  struct Case {
    const char* version;
    bool accepted;
  };
  const Case cases[] = {{"1.0.1", true}, {"1.0.2", true}, {"1.1.0", false}, {"1.0.0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    DirectoryLayout layout;
    layout.version = c.version;
    layout.streams = {Stream(member_, kPayloadSize)};
    const std::vector<uint8_t> bytes = BuildDirectoryFile(layout);
    BlackBoxFile file;
    EXPECT_EQ(file.ParseForAppend(bytes.data(), static_cast<int32_t>(bytes.size())), c.accepted);
  }
  EXPECT_TRUE(log_.lines().empty());
}

// The new stream must go to the end of the last one, found from the directory and not from the
// stream count or the file size.
TEST_F(FileReaderTest, AppendsBehindAGrownHeaderArea) {
  ScratchDir dir;
  const std::string path = dir.File("grown.bbk");
  DirectoryLayout layout;
  layout.streams = {Stream(member_, kPayloadSize, 1)};
  // The default for one stream would be 480. 600 is also the default for two, and the first stream
  // must stay at 601 after the append.
  layout.area = 600;  // a one-stream file whose header text needed a larger area
  layout.trailing = BytesOf("trailing bytes after the last stream");
  WriteFileBytes(path, BuildDirectoryFile(layout));

  BlackBoxFile file;
  ASSERT_TRUE(file.LoadForAppend(path.c_str()));
  const std::vector<uint8_t> sv_payload = Pattern(300, 6);
  const std::vector<uint8_t> sv_member = GzipMember(sv_payload);
  // Needs the directory that LoadForAppend filled. 300 is the decoded size, which the compressed
  // bytes alone don't tell the new entry.
  ASSERT_TRUE(file.AppendStream(sv_member.data(), static_cast<uint32_t>(sv_member.size()), 300,
                                StreamKind::kSv, path.c_str()));

  BlackBoxFile reread;
  ASSERT_TRUE(reread.LoadFile(path.c_str()));
  ASSERT_EQ(reread.directory().count(), 2);
  EXPECT_EQ(reread.directory().entry(0).offset, 601);
  // The new stream starts where the trailing text used to be.
  EXPECT_EQ(reread.directory().entry(1).offset, 601 + static_cast<int32_t>(member_.size()));
  EXPECT_EQ(Extracted(reread, 0), payload_);
  EXPECT_EQ(Extracted(reread, 1), sv_payload);
  // The trailing bytes must be gone: the file is the 601 bytes up to the first stream plus the two
  // members, and nothing else.
  EXPECT_EQ(ReadFileBytes(path).size(), 601 + member_.size() + sv_member.size());
  // The object that appended must match what a fresh reader finds on disk, or a further append
  // from it would work with wrong positions.
  ExpectSameDirectory(file.directory(), reread.directory());
}

}  // namespace
}  // namespace bbkconv_test
