// The save exports through their exported interface: file images, single
// streams with their header texts and the recorder-name rule, and SV streams
// added to existing files without ever losing them.
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/container/crafted_file.h"
#include "tests/reading/reading_test_util.h"
#include "tests/test_util.h"
#include "tests/writing/written_file.h"

namespace {

using bbkconv_test::BsonFromJson;
using bbkconv_test::CanonicalFromJson;
using bbkconv_test::CanonicalJson;
using bbkconv_test::DirectoryNames;
using bbkconv_test::FileExists;
using bbkconv_test::Gzip;
using bbkconv_test::LogCapture;
using bbkconv_test::ParseJson;
using bbkconv_test::ReadFileBytes;
using bbkconv_test::WriteFileBytes;
using bbkconv_test::WrittenFile;

// The second input name has 19 characters, so the limit of 15 on names shows as "input-name-20-c".
// The record array is empty because the savers take only the texts from this document.
const char kTextsDoc[] =
    R"({"terid": "T1", "cmp": "C1", "lce": "L1", "dbv": "D1", "dmcu": "M1",
        "io": ["IN1", "input-name-20-chars"], "bson": []})";

// The header value of a file and the bytes after its header area.
struct RawFile {
  Json::Value header;
  std::vector<uint8_t> after_area;
};

// Splits a file without the library's own readers. The header is the JSON text up to the first
// NUL; the rest of the area is padding, and the first stream starts at offset area + 1. The caller
// must know the area: 480 for a file just saved, 600 once a stream has been added.
RawFile ReadRawFile(const std::string& path, size_t area) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  RawFile file;
  const auto nul = std::find(bytes.begin(), bytes.end(), 0);
  file.header = ParseJson(std::string(bytes.begin(), nul));
  // A file that ends within the header area leaves after_area empty; without the test the range
  // would start past the end.
  if (bytes.size() > area + 1) file.after_area.assign(bytes.begin() + area + 1, bytes.end());
  return file;
}

// Runs inside another working directory while it lives.
class WorkingDirectory {
 public:
  // The working directory belongs to the whole process, so the old one is noted before the change
  // and put back by the destructor. As a local of the test, the object is destroyed before the
  // fixture's scratch directory, which is therefore no longer the current directory when its turn
  // comes.
  explicit WorkingDirectory(const std::filesystem::path& dir)
      : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDirectory() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

class SaveJsonExportsTest : public ::testing::Test {
 protected:
  bbkconv_test::ScratchDir dir_;
};

TEST_F(SaveJsonExportsTest, FileImageIsWrittenUnexamined) {
  const std::string path = dir_.File("image.bbk");
  // Not a valid file of the format, and with a NUL in the middle, so equality shows that the
  // length decides how much is written and that the content is not checked.
  const std::vector<uint8_t> image = {'n', 'o', 't', 0, 'a', ' ', 'f', 'i', 'l', 'e'};
  EXPECT_TRUE(
      SaveJsonFileBuffToBsonFile(image.data(), static_cast<int32_t>(image.size()), path.c_str()));
  EXPECT_EQ(ReadFileBytes(path), image);
  EXPECT_TRUE(SaveJsonFileBuffToBsonFile(image.data(), 0, path.c_str()));
  EXPECT_TRUE(ReadFileBytes(path).empty()) << "length 0 truncates to an empty file";
}

TEST_F(SaveJsonExportsTest, FileImageFailures) {
  const std::string path = dir_.File("image.bbk");
  const uint8_t byte = 7;
  LogCapture log;
  // A null buffer, a null path and a negative length are refused before the path is opened, so
  // neither a file nor a log line appears. The missing directory further down is found only by the
  // open itself, which logs error 2.
  EXPECT_FALSE(SaveJsonFileBuffToBsonFile(nullptr, 1, path.c_str()));
  EXPECT_FALSE(SaveJsonFileBuffToBsonFile(&byte, 1, nullptr));
  EXPECT_FALSE(SaveJsonFileBuffToBsonFile(&byte, -1, path.c_str()));
  EXPECT_FALSE(FileExists(path));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(SaveJsonFileBuffToBsonFile(&byte, 1, dir_.File("missing/image.bbk").c_str()));
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{LogCapture::Line("Open save file failed, err = 2")});
}

TEST_F(SaveJsonExportsTest, SingleStreamTakesTheDocumentsTexts) {
  const std::vector<uint8_t> doc = BsonFromJson(kTextsDoc);
  const std::vector<uint8_t> member = Gzip(doc);
  struct Case {
    const char* name;
    uint8_t compressed;
    // Only a reference: the vectors must outlive the table, as the test's locals do.
    const std::vector<uint8_t>& stored;
    int ziptype;
  };
  // The compressed argument alone selects the storage type: 5 for a gzip member, 4 for a plain
  // document.
  const Case cases[] = {{"gzip member", 1, member, 5}, {"plain document", 0, doc, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File(std::string(c.name) + ".bbk");
    LogCapture log;
    // "ARG" is the fallback terminal id and loses to the document's "T1". The null date produces
    // the fixed date text expected in the header below.
    ASSERT_TRUE(SaveJsonBuffToBsonFile(c.stored.data(), static_cast<int32_t>(c.stored.size()),
                                       "ARG", nullptr, static_cast<uint32_t>(doc.size()),
                                       c.compressed, path.c_str()));
    EXPECT_TRUE(log.lines().empty());
    RawFile file = ReadRawFile(path, 480);
    EXPECT_EQ(file.after_area, c.stored) << "stored byte for byte at 481";
    // The directory entry is taken out and checked by field, so the remaining header can be
    // compared as a whole, where an extra or missing member would fail.
    const Json::Value flow = file.header["flow"];
    file.header.removeMember("flow");
    // Input names keep up to 15 bytes, as every other reader of them does.
    EXPECT_EQ(file.header, ParseJson(R"({"version": "1.0.2", "date": "2014-14-04 07:07:07",
        "terid": "T1", "cmp": "C1", "lce": "L1", "dbv": "D1", "dmcu": "M1",
        "io": ["IN1", "input-name-20-c", "", "", "", "", "", "", ""]})"));
    EXPECT_EQ(flow[0]["ziptype"].asInt(), c.ziptype);
    EXPECT_EQ(flow[0]["bsize"].asUInt(), doc.size());
    // Offset of the first stream: the area of 480 plus 1.
    EXPECT_EQ(flow[0]["spos"].asInt(), 481);
  }
}

// A document that cannot be read does not stop the save. The bytes are stored unchanged, but
// without texts the header falls back to version 1.0.1 and takes the terminal id and date from the
// arguments.
TEST_F(SaveJsonExportsTest, UnreadableDocumentGivesVersion101WithTheArgumentTerid) {
  std::vector<uint8_t> zero_size = BsonFromJson(R"({"terid": "T1"})");
  // The first four bytes are the document's length, so this declares 0. The copy below, filled
  // with 0xFF, declares -1 as a signed 32-bit number.
  zero_size[0] = zero_size[1] = zero_size[2] = zero_size[3] = 0;
  std::vector<uint8_t> negative_size = zero_size;
  negative_size[0] = negative_size[1] = negative_size[2] = negative_size[3] = 0xFF;
  std::vector<uint8_t> longer_than_stream = BsonFromJson(R"({"terid": "T1"})");
  // One byte short: the declared length now exceeds what the buffer holds by 1.
  longer_than_stream.pop_back();
  // A sound document, but passed with the compressed flag set, so it fails at the inflating step
  // and the BSON check is not reached.
  const std::vector<uint8_t> not_gzip = BsonFromJson(R"({"terid": "T1"})");
  struct Case {
    const char* name;
    const std::vector<uint8_t>& stored;
    uint8_t compressed;
    // The log line comes from the BSON check, so a member that does not inflate leaves the log
    // empty.
    bool logged;
  };
  const Case cases[] = {
      {"declared size 0", zero_size, 0, true},
      {"declared size -1", negative_size, 0, true},
      {"declared size past the stream", longer_than_stream, 0, true},
      {"member that does not inflate", not_gzip, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File("unreadable.bbk");
    LogCapture log;
    ASSERT_TRUE(SaveJsonBuffToBsonFile(c.stored.data(), static_cast<int32_t>(c.stored.size()),
                                       "ARG", "D", 64, c.compressed, path.c_str()));
    EXPECT_EQ(log.lines(),
              c.logged ? std::vector<std::string>{LogCapture::Line("Read bson buffer failed!")}
                       : std::vector<std::string>{});
    RawFile file = ReadRawFile(path, 480);
    EXPECT_EQ(file.after_area, c.stored);
    EXPECT_EQ(file.header["version"].asString(), "1.0.1");
    EXPECT_EQ(file.header["terid"].asString(), "ARG");
    EXPECT_EQ(file.header["date"].asString(), "D");
    EXPECT_FALSE(file.header.isMember("st"));
  }
}

// The start and end times come from the last 47 characters of the path: "blackbox_", 20
// characters, six digits, "_", six digits and ".data" (9 + 20 + 6 + 1 + 6 + 5).
TEST_F(SaveJsonExportsTest, RecorderNameGivesStartAndEnd) {
  const std::vector<uint8_t> member = Gzip(BsonFromJson(kTextsDoc));
  struct Case {
    const char* name;
    std::string path;  // relative to the scratch directory, which is the working one
    bool has_keys;
    int st, et;
  };
  std::filesystem::create_directory(dir_.path() / "d");
  // Digits are read up to the first other character: "08a000" gives 8 and "17000x" gives 17000,
  // while "080000" gives 80000 because the leading zero has no weight. A name at index 0 of the
  // path is not recognised, and ".dat" leaves it one character short.
  const Case cases[] = {
      {"after the first character", "d/blackbox_0123456789ABCDEFGHIJ080000_170000.data", true,
       80000, 170000},
      {"digits stop at a non-digit", "d/blackbox_0123456789ABCDEFGHIJ08a000_17000x.data", true, 8,
       17000},
      {"at the very start", "blackbox_0123456789ABCDEFGHIJ080000_170000.data", false, 0, 0},
      {"46 characters", "d/blackbox_0123456789ABCDEFGHIJ080000_170000.dat", false, 0, 0},
  };
  // The paths have to be relative: the third case needs the name at the very start of the path,
  // which an absolute path cannot give.
  WorkingDirectory in(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SaveJsonBuffToBsonFile(member.data(), static_cast<int32_t>(member.size()), "", "",
                                       4096, 1, c.path.c_str()));
    const Json::Value header = ReadRawFile(c.path, 480).header;
    EXPECT_EQ(header.isMember("st"), c.has_keys);
    EXPECT_EQ(header.isMember("et"), c.has_keys);
    // A missing member reads as a null value, which asInt() turns into 0, so the cases without
    // keys expect 0.
    EXPECT_EQ(header["st"].asInt(), c.st);
    EXPECT_EQ(header["et"].asInt(), c.et);
  }
}

// Bad arguments are refused silently and create no file. Only the last call, with good arguments
// and a missing directory, gets as far as the open, and then both the opening step and the export
// log a line.
TEST_F(SaveJsonExportsTest, SingleStreamRejections) {
  const std::vector<uint8_t> doc = BsonFromJson(kTextsDoc);
  const std::string path = dir_.File("single.bbk");
  const int32_t n = static_cast<int32_t>(doc.size());
  LogCapture log;
  EXPECT_FALSE(SaveJsonBuffToBsonFile(doc.data(), n, "", "", n, 0, nullptr));
  EXPECT_FALSE(SaveJsonBuffToBsonFile(doc.data(), n, "", "", n, 0, ""));
  EXPECT_FALSE(SaveJsonBuffToBsonFile(nullptr, n, "", "", n, 0, path.c_str()));
  EXPECT_FALSE(SaveJsonBuffToBsonFile(doc.data(), 0, "", "", n, 0, path.c_str()));
  EXPECT_FALSE(SaveJsonBuffToBsonFile(doc.data(), -5, "", "", n, 0, path.c_str()));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(FileExists(path));

  const std::string missing = dir_.File("missing/single.bbk");
  EXPECT_FALSE(SaveJsonBuffToBsonFile(doc.data(), n, "", "", n, 0, missing.c_str()));
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{LogCapture::Line("Open file failed " + missing),
                                      LogCapture::Line("SaveBsonFile open file failed! err = 2")}));
}

// An existing two-texts file of one BBK stream, made by the single-stream
// saver: version 1.0.2 with "st" and "et", or 1.0.1.
class AddSvStreamTest : public SaveJsonExportsTest {
 protected:
  void SetUp() override {
    // The save does not create directories, so "d" must exist first. It also puts a character in
    // front of the recorder name, without which the header would have no "st" and "et".
    std::filesystem::create_directory(dir_.path() / "d");
    const std::vector<uint8_t> doc = BsonFromJson(kTextsDoc);
    bbk_ = Gzip(doc);
    ASSERT_TRUE(SaveJsonBuffToBsonFile(bbk_.data(), static_cast<int32_t>(bbk_.size()), "", "D",
                                       static_cast<uint32_t>(doc.size()), 1, path_.c_str()));
    // The tests write this snapshot back between their cases and compare it with the file after a
    // failure.
    old_bytes_ = ReadFileBytes(path_);
  }

  // Length 0 with the compressed flag at 0 marks the buffer as JSON text that ends at its NUL,
  // which is why c_str() is passed. The call converts the text to the SV document; a nonzero
  // length would mean a finished stream. The last argument, 1, is the mode that adds.
  bool AddJson(const std::string& json) {
    return SaveJsonBuffToBsonFileEx(reinterpret_cast<const uint8_t*>(json.c_str()), 0, 0, 0, 0, 0,
                                    path_.c_str(), 1);
  }

  // The SV document the file now holds, as canonical JSON.
  std::string AddedDocument() {
    WrittenFile file;
    // Adding a stream enlarges the header area from 480 to 600, so the old stream moves as well
    // and the file has to be taken apart with the new size.
    EXPECT_TRUE(bbkconv_test::TakeApartFile(path_, 600, &file));
    // Returns a marker text because the ASSERT macros work only in functions that return void; the
    // comparison in the caller then fails with a readable message.
    if (file.streams.size() != 2) return "<no second stream>";
    EXPECT_EQ(file.streams[1].entry["name"].asInt(), 2);
    return CanonicalJson(file.streams[1].document);
  }

  std::string path_ = dir_.File("d/blackbox_0123456789ABCDEFGHIJ080000_170000.data");
  std::vector<uint8_t> bbk_;
  std::vector<uint8_t> old_bytes_;
};

// The output follows its own rules and is not a copy of the input. An item with a nonzero "mk"
// yields a mark, one with a "cid" yields a case, and one with both yields the mark first and then
// the case. An item whose "t" is an empty text is skipped, but one with no "t" at all ends its
// list. Cases get 0 for missing numbers, except "at", which becomes 2, and "cid" keeps 16
// characters.
TEST_F(AddSvStreamTest, PinfoJsonBecomesThePinfoDocument) {
  struct Case {
    const char* name;
    const char* json;
    const char* document;
  };
  // An entry is closed by its "lot", even a null one, which is written as an empty text. Without
  // "lot" its fields and items are carried into the next entry: A and B become one object with
  // "pid" and "lgt" twice, and C, with nothing after it to close it, is lost. An entry with none
  // of the known members ends the reading, so "o2" is not reached. Texts of another type become
  // empty.
  const Case cases[] = {
      {"one duty with a case",
       R"({"pinfo": [{"pid": "P1", "lgt": "2016-03-05 08:00:00", "lot": "2016-03-05 17:00:00",
           "ca": [{"t": "2016-03-05 09:00:00", "cid": "C1", "pt": 1, "cat": 2, "ra": 3, "at": 1}]}]})",
       R"({"pinfo": [{"pid": "P1", "lgt": "2016-03-05 08:00:00", "lot": "2016-03-05 17:00:00",
           "ca": [{"t": "2016-03-05 09:00:00", "cid": "C1", "pt": 1, "cat": 2, "ra": 3,
                   "at": 1}]}]})"},
      {"marks and cases",
       R"({"pinfo": [{"lot": "L", "ca": [
           {"t": "t1", "mk": 0}, {"t": "t2", "mk": 2, "cid": ""}, {"t": "t3", "mk": 2, "cid": "C1"},
           {"t": "t4", "cid": "", "at": 2}, {"t": "", "mk": 4},
           {"t": "t5", "cid": "0123456789abcdefghij"}]}]})",
       R"({"pinfo": [{"lot": "L", "ca": [
           {"t": "t2", "mk": 2}, {"t": "t3", "mk": 2},
           {"t": "t3", "cid": "C1", "pt": 0, "cat": 0, "ra": 0, "at": 2},
           {"t": "t4", "cid": "", "pt": 0, "cat": 0, "ra": 0, "at": 2},
           {"t": "t5", "cid": "0123456789abcdef", "pt": 0, "cat": 0, "ra": 0, "at": 2}]}]})"},
      {"an entry without lot runs on into the next",
       R"({"pinfo": [{"pid": "A", "lgt": "g1", "ca": [{"t": "t1", "mk": 1}]},
                     {"pid": "B", "lgt": "g2", "lot": "o2", "ca": [{"t": "t2", "mk": 2}]},
                     {"pid": "C", "lgt": "g3"}]})",
       R"({"pinfo": [{"pid": "A", "lgt": "g1", "pid": "B", "lgt": "g2", "lot": "o2",
           "ca": [{"t": "t1", "mk": 1}, {"t": "t2", "mk": 2}]}]})"},
      {"reading stops at an empty entry and an empty item",
       R"({"pinfo": [{"lot": "o1", "ca": [{"t": "t1", "mk": 1}, {"pt": 5}, {"t": "t2", "mk": 2}]},
                     {"x": 1}, {"lot": "o2"}]})",
       R"({"pinfo": [{"lot": "o1", "ca": [{"t": "t1", "mk": 1}]}]})"},
      {"texts that are not strings and null members",
       R"({"pinfo": [{"pid": 7, "lgt": "g", "lot": null, "ca": [{"t": "t1", "mk": 1}]},
                     {"lot": ["o"], "ca": [{"t": "t2", "mk": null, "cid": 5}]}]})",
       R"({"pinfo": [{"pid": "", "lgt": "g", "lot": "",
           "ca": [{"t": "t1", "mk": 1}, {"t": "t2", "cid": "", "pt": 0, "cat": 0, "ra": 0,
                   "at": 2}]}]})"},
      {"no pinfo", R"({"other": 1})", R"({"pinfo": []})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restored for each case, since the case before has already added its stream and
    // AddedDocument() expects exactly two.
    WriteFileBytes(path_, old_bytes_);
    LogCapture log;
    ASSERT_TRUE(AddJson(c.json));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(AddedDocument(), CanonicalFromJson(c.document));
  }
}

TEST_F(AddSvStreamTest, TheFileKeepsItsStreamAndHeaderTexts) {
  ASSERT_TRUE(AddJson(R"({"pinfo": []})"));
  WrittenFile file;
  ASSERT_TRUE(bbkconv_test::TakeApartFile(path_, 600, &file));
  ASSERT_EQ(file.streams.size(), 2u);
  EXPECT_EQ(file.streams[0].entry["name"].asInt(), 1);
  // The stream has moved behind the larger area but must still decode to the same document.
  EXPECT_EQ(file.streams[0].document, BsonFromJson(kTextsDoc));
  EXPECT_EQ(file.header, ParseJson(R"({"version": "1.0.2", "date": "D", "terid": "T1",
      "cmp": "C1", "lce": "L1", "dbv": "D1", "dmcu": "M1", "st": 80000, "et": 170000,
      "io": ["IN1", "input-name-20-c", "", "", "", "", "", "", ""]})"));
  // The directory may list only the file itself: nothing that the update wrote beside it may
  // remain.
  EXPECT_EQ(DirectoryNames(dir_.path() / "d"),
            std::vector<std::string>{"blackbox_0123456789ABCDEFGHIJ080000_170000.data"});
}

TEST_F(AddSvStreamTest, ReadyStreamIsAddedAsItIs) {
  const std::vector<uint8_t> sv = Gzip(BsonFromJson(R"({"pinfo": [{"lot": "x"}]})"));
  // A nonzero length with the compressed flag set passes a finished gzip member. The entry's name
  // is 2 even though 9 is passed twice.
  ASSERT_TRUE(SaveJsonBuffToBsonFileEx(sv.data(), static_cast<int32_t>(sv.size()), 9, 9, 1000, 1,
                                       path_.c_str(), 1));
  RawFile file = ReadRawFile(path_, 600);
  const Json::Value entry = file.header["flow"][1];
  EXPECT_EQ(entry["name"].asInt(), 2);
  EXPECT_EQ(entry["bsize"].asInt(), 1000) << "the caller's decoded size";
  EXPECT_EQ(entry["assize"].asUInt(), sv.size());
  // Counted back from the end, because the added stream is the last thing in the file and its
  // offset depends on the length of the first.
  const std::vector<uint8_t> tail(file.after_area.end() - static_cast<long>(sv.size()),
                                  file.after_area.end());
  EXPECT_EQ(tail, sv);
}

// The added document takes the storage type of the file. This one holds a plain document, type 4,
// so the SV document is stored plain too, where a file of type 5 would get a gzip member.
TEST_F(AddSvStreamTest, PlainDocumentFileReceivesThePlainDocument) {
  const std::vector<uint8_t> doc = BsonFromJson(kTextsDoc);
  // Overwrites the gzip file that the fixture made at this path.
  ASSERT_TRUE(SaveJsonBuffToBsonFile(doc.data(), static_cast<int32_t>(doc.size()), "", "",
                                     static_cast<uint32_t>(doc.size()), 0, path_.c_str()));
  ASSERT_TRUE(AddJson(R"({"pinfo": [{"lot": "o", "ca": [{"t": "t", "mk": 3}]}]})"));
  const std::vector<uint8_t> expected =
      BsonFromJson(R"({"pinfo": [{"lot": "o", "ca": [{"t": "t", "mk": 3}]}]})");
  RawFile file = ReadRawFile(path_, 600);
  EXPECT_EQ(file.header["flow"][1]["ziptype"].asInt(), 4);
  EXPECT_EQ(file.header["flow"][1]["bsize"].asUInt(), expected.size());
  // The streams lie directly behind one another, so the bytes after the area are the two documents
  // joined with no gap.
  std::vector<uint8_t> both = doc;
  both.insert(both.end(), expected.begin(), expected.end());
  EXPECT_EQ(file.after_area, both);
}

TEST_F(AddSvStreamTest, EveryFailureLeavesTheOldFileAsItWas) {
  using bbkconv_test::BuildDirectoryFile;
  using bbkconv_test::DirectoryLayout;
  const std::vector<uint8_t> stream = Gzip(BsonFromJson(R"({"bson": []})"));
  // Builds a file with a directory in which the version, the storage type or the number of streams
  // can be set to something the export refuses. Twenty streams fill the directory, so there is no
  // entry left for one more.
  auto layout_file = [&](const std::string& version, int32_t ziptype, size_t streams) {
    DirectoryLayout layout;
    layout.version = version;
    layout.ziptype = ziptype;
    for (size_t i = 0; i < streams; ++i) {
      layout.streams.push_back(bbkconv_test::Stream(stream, 20));
    }
    return BuildDirectoryFile(layout);
  };
  std::vector<uint8_t> truncated = old_bytes_;
  // Three bytes off the end make the last stream reach past the file, which the length check
  // reports.
  truncated.resize(truncated.size() - 3);
  const std::vector<uint8_t> version100 = bbkconv_test::CraftFile(
      bbkconv_test::SingleStreamHeader(5, static_cast<int64_t>(stream.size()), 20), 0, stream);
  const std::string valid = R"({"pinfo": [{"lot": "o"}]})";
  const std::string json_stream_flag = "1";
  struct Case {
    const char* name;
    std::vector<uint8_t> old;  // empty: no file
    std::string json;
    int32_t mode;
    // The exact log, which also shows how far the call got before it failed.
    std::vector<std::string> lines;
  };
  // Once the file is touched, a failure adds the export's own line.
  const std::string failed = LogCapture::Line("SaveBsonFile add stream failed! " + path_);
  // Mode and JSON are checked before the file is opened, so those cases log nothing. The integers
  // must fit in 32 bits: 4294967296 is 2^32 and is refused, not reduced to 0, which would have
  // dropped the mark without notice.
  const std::vector<Case> cases = {
      {"mode 2", old_bytes_, valid, 2, {}},
      {"no file", {}, valid, 1, {LogCapture::Line("Open file failed " + path_), failed}},
      {"damaged file",
       truncated,
       valid,
       1,
       {LogCapture::Line("Invalid JSON file, parse length exception!"), failed}},
      {"version 1.0.0", version100, valid, 1, {failed}},
      {"version 1.1.0", layout_file("1.1.0", 5, 1), valid, 1, {failed}},
      {"storage type 6", layout_file("1.0.2", 6, 1), valid, 1, {failed}},
      {"no room for another stream", layout_file("1.0.2", 5, 20), valid, 1, {failed}},
      {"not JSON", old_bytes_, R"({"pinfo": [)", 1, {}},
      {"a text where an integer is read",
       old_bytes_,
       R"({"pinfo": [{"lot": "o", "ca": [{"t": "t", "cid": "C", "pt": "x"}]}]})",
       1,
       {}},
      {"a number outside 32 bits",
       old_bytes_,
       R"({"pinfo": [{"lot": "o", "ca": [{"t": "t", "mk": 4294967296}]}]})",
       1,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed first so that the case without a file really starts with none, whatever the case
    // before left.
    std::filesystem::remove(path_);
    if (!c.old.empty()) WriteFileBytes(path_, c.old);
    LogCapture log;
    EXPECT_FALSE(SaveJsonBuffToBsonFileEx(reinterpret_cast<const uint8_t*>(c.json.c_str()), 0, 0, 0,
                                          0, 0, path_.c_str(), c.mode));
    EXPECT_EQ(log.lines(), c.lines);
    if (c.old.empty()) {
      // A failed add must not create the file either.
      EXPECT_TRUE(DirectoryNames(dir_.path() / "d").empty());
    } else {
      EXPECT_EQ(ReadFileBytes(path_), c.old);
      EXPECT_EQ(DirectoryNames(dir_.path() / "d").size(), 1u) << "no other file is left";
    }
  }
}

TEST_F(AddSvStreamTest, RejectedArgumentsTouchNothing) {
  const std::vector<uint8_t> sv = Gzip(BsonFromJson(R"({"pinfo": []})"));
  LogCapture log;
  EXPECT_FALSE(SaveJsonBuffToBsonFileEx(nullptr, 10, 0, 0, 10, 1, path_.c_str(), 1));
  // A null buffer with length 0 would count as JSON text, so this covers the null check on that
  // route; the call above covers it for finished streams.
  EXPECT_FALSE(SaveJsonBuffToBsonFileEx(nullptr, 0, 0, 0, 0, 0, path_.c_str(), 1));
  EXPECT_FALSE(SaveJsonBuffToBsonFileEx(sv.data(), -1, 0, 0, 10, 1, path_.c_str(), 1));
  EXPECT_FALSE(SaveJsonBuffToBsonFileEx(sv.data(), 10, 0, 0, 10, 1, nullptr, 1));
  EXPECT_FALSE(SaveJsonBuffToBsonFileEx(sv.data(), 10, 0, 0, 10, 1, "", 1));
  EXPECT_TRUE(log.lines().empty());
  // The fixture's file must still be byte-equal to its snapshot after the calls that named it.
  EXPECT_EQ(ReadFileBytes(path_), old_bytes_);
}

}  // namespace
