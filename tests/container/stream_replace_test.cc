/*
 * Exercises MergeStreamIntoFile, which puts a gzip member into a container file. A stream of the
 * same kind and camera id is replaced if the new decoded size is larger and otherwise kept; a
 * stream without a match is appended after the old ones. A rewrite moves the streams to fit the
 * new header area, so the tests compare the file's bytes or load it again and decode it. Failures
 * must leave the old file and nothing beside it. A missing or empty file is written through an
 * output opened beforehand with OpenForWrite.
 */
#include "container/stream_replace.h"

#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "container/black_box_file.h"
#include "tests/container/crafted_file.h"
#include "tests/platform/file_faults.h"
#include "tests/test_util.h"

namespace bbkconv_test {
namespace {

using bbkconv::BlackBoxFile;
using bbkconv::StreamKind;

constexpr char kNineEmptyInputs[] = "\"io\":[\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"],";

// Makes writes beyond bytes fail (EFBIG) while it lives; works for any user.
class FileSizeLimit {
 public:
  // Lowers just the soft limit, because a process without privileges may raise that again up to
  // the hard limit in the destructor. SIGXFSZ has to be ignored as well: its default action ends
  // the process before write can return EFBIG.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    saved_handler_ = signal(SIGXFSZ, SIG_IGN);
  }
  // Both settings apply to the whole process, so they are put back before other tests write files.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, saved_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t saved_handler_ = SIG_DFL;
};

std::string Num(int64_t v) { return std::to_string(v); }

// A rewritten entry, keys in the order the header text holds them.
std::string RewrittenEntry(int64_t assize, int64_t bsize, const std::string& bwc, int32_t kind,
                           int64_t spos) {
  // epos is derived as spos + assize, one past the last byte. The bwc key is present even for
  // version 1.0.2, where an entry written to a new file has none.
  return "{\"assize\":" + Num(assize) + ",\"bsize\":" + Num(bsize) + ",\"bwc\":\"" + bwc +
         "\",\"epos\":" + Num(spos + assize) + ",\"name\":" + Num(kind) + ",\"spos\":" + Num(spos) +
         ",\"ziptype\":5}";
}

std::vector<uint8_t> Decoded(const BlackBoxFile& file, int32_t index) {
  std::unique_ptr<uint8_t[]> out;
  int32_t length = 0;
  // An empty result stands for failure. It cannot pass for a match, because the payloads compared
  // with it are not empty.
  if (!file.ExtractStream(index, &out, &length)) return {};
  return std::vector<uint8_t>(out.get(), out.get() + length);
}

bool Merge(BlackBoxFile* file, const std::vector<uint8_t>& member, int32_t size,
           const std::string& path, StreamKind kind, const std::string& bwc) {
  // size is the decoded length that the replace-or-keep decision uses; the length of the
  // compressed member is passed separately.
  return file->MergeStreamIntoFile(member.data(), static_cast<int32_t>(member.size()), size,
                                   path.c_str(), kind, bwc);
}

class StreamReplaceTest : public ::testing::Test {
 protected:
  // Members are initialized in the order of their declarations, not of this list, so each payload
  // must stay declared before its member and dir_ before path_.
  StreamReplaceTest()
      : old_payload_(Pattern(5000, 1)),
        old_member_(GzipMember(old_payload_)),
        new_payload_(Pattern(6000, 2)),
        new_member_(GzipMember(new_payload_)),
        path_(dir_.File("day.bbk")) {}

  // A version 1.0.2 file with one BBK stream of decoded size 5000.
  std::vector<uint8_t> OneStreamFile(size_t area = 0, const std::string& trailing = "") const {
    DirectoryLayout layout;
    // The cmp text set below differs from the one Prepare() sets, so a rewritten header shows
    // which of the two was used.
    layout.top["terid"] = "T1";
    layout.top["date"] = "D1";
    layout.top["cmp"] = "OLDCMP";
    layout.streams = {Stream(old_member_, 5000)};
    layout.area = area;
    layout.trailing = BytesOf(trailing);
    return BuildDirectoryFile(layout);
  }
  // The object a writer prepares before merging.
  static void Prepare(BlackBoxFile* file) {
    file->ziptype = 5;
    file->cmp = "C2";
  }
  std::string Header(const std::string& flow) const {
    // terid and date come from the old file, while cmp is the merging object's C2. The BBK and SV
    // merges expect this; the camera merges expect the file's own cmp.
    return "{\"cmp\":\"C2\",\"date\":\"D1\",\"dbv\":\"\",\"dmcu\":\"\",\"flow\":[" + flow + "]," +
           kNineEmptyInputs + "\"lce\":\"\",\"terid\":\"T1\",\"version\":\"1.0.2\"}\n";
  }
  int64_t old_size() const { return static_cast<int64_t>(old_member_.size()); }
  int64_t new_size() const { return static_cast<int64_t>(new_member_.size()); }

  LogCapture log_;
  ScratchDir dir_;
  std::vector<uint8_t> old_payload_;
  std::vector<uint8_t> old_member_;
  std::vector<uint8_t> new_payload_;
  std::vector<uint8_t> new_member_;
  std::string path_;
};

TEST_F(StreamReplaceTest, ReplacesAStreamWithALargerOne) {
  WriteFileBytes(path_, OneStreamFile());
  BlackBoxFile file;
  Prepare(&file);
  ASSERT_TRUE(Merge(&file, new_member_, 6000, path_, StreamKind::kBbk, ""));
  EXPECT_TRUE(log_.lines().empty());
  // One entry puts the stream at 481. CraftFile gets 480 because its area leaves out the one byte
  // between the area and the stream.
  const std::string header = Header(RewrittenEntry(new_size(), 6000, "", 1, 481));
  EXPECT_EQ(ReadFileBytes(path_), CraftFile(header, 480, new_member_));
  EXPECT_EQ(DirectoryNames(dir_.path()), std::vector<std::string>{"day.bbk"});
}

TEST_F(StreamReplaceTest, KeepsTheFileWhenTheStreamIsNotLarger) {
  const std::vector<uint8_t> before = OneStreamFile();
  // The old stream decodes to 5000 bytes, so 5000 tests that an equal size is not enough. The same
  // member is passed both times, which shows that the stated size decides and not the member's
  // length.
  for (const int32_t size : {4000, 5000}) {
    SCOPED_TRACE(size);
    WriteFileBytes(path_, before);
    log_.Clear();
    BlackBoxFile file;
    Prepare(&file);
    // Keeping the old stream counts as success; the log line is what tells it from a replacement.
    ASSERT_TRUE(Merge(&file, new_member_, size, path_, StreamKind::kBbk, ""));
    EXPECT_EQ(ReadFileBytes(path_), before);
    EXPECT_EQ(log_.lines(), std::vector<std::string>{LogCapture::Line("no need cover")});
    EXPECT_EQ(DirectoryNames(dir_.path()), std::vector<std::string>{"day.bbk"});
  }
}

TEST_F(StreamReplaceTest, AppendsAStreamOfAnotherKind) {
  WriteFileBytes(path_, OneStreamFile());
  BlackBoxFile file;
  Prepare(&file);
  ASSERT_TRUE(Merge(&file, new_member_, 6000, path_, StreamKind::kSv, ""));
  // The lookup and the decision each report the missing entry.
  const std::string missing = LogCapture::Line("no matched stream: stream name = 2, bwcid = ");
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{missing, missing}));
  // The second entry enlarges the header area by 120 bytes, so the old stream moves from 481 to
  // 601 and the new one starts right behind it.
  const std::string header = Header(RewrittenEntry(old_size(), 5000, "", 1, 601) + "," +
                                    RewrittenEntry(new_size(), 6000, "", 2, 601 + old_size()));
  std::vector<uint8_t> body = old_member_;
  body.insert(body.end(), new_member_.begin(), new_member_.end());
  EXPECT_EQ(ReadFileBytes(path_), CraftFile(header, 600, body));
}

TEST_F(StreamReplaceTest, AppendsToFilesWithTwoAndThreeStreams) {
  for (const size_t old_count : {2u, 3u}) {
    SCOPED_TRACE(old_count);
    DirectoryLayout layout;
    layout.version = "1.1.0";
    layout.write_bwc = true;
    std::vector<std::vector<uint8_t>> payloads;
    for (size_t k = 0; k < old_count; ++k) {
      // Length and seed differ for each stream, so an exchange or a wrong position shows up in the
      // decoded bytes.
      payloads.push_back(Pattern(100 + k, static_cast<uint8_t>(10 + k)));
      layout.streams.push_back(
          Stream(GzipMember(payloads.back()), 100 + k, 3, "CAM" + std::to_string(k)));
    }
    WriteFileBytes(path_, BuildDirectoryFile(layout));
    BlackBoxFile file;
    Prepare(&file);
    ASSERT_TRUE(Merge(&file, new_member_, 6000, path_, StreamKind::kBwc, "CAMX"));
    payloads.push_back(new_payload_);

    BlackBoxFile reread;
    ASSERT_TRUE(reread.LoadFile(path_.c_str()));
    ASSERT_EQ(reread.directory().count(), static_cast<int32_t>(old_count + 1));
    // Going from two streams to three puts the first at 361 + 3 * 120 = 721, going from three to
    // four puts it at 841.
    EXPECT_EQ(reread.directory().entry(0).offset,
              static_cast<int32_t>(361 + 120 * (old_count + 1)));
    for (size_t k = 0; k <= old_count; ++k) {
      EXPECT_EQ(reread.directory().entry(k).kind, StreamKind::kBwc);
      EXPECT_EQ(reread.directory().entry(k).camera_id,
                k < old_count ? "CAM" + std::to_string(k) : "CAMX");
      EXPECT_EQ(Decoded(reread, static_cast<int32_t>(k)), payloads[k]);
    }
  }
}

TEST_F(StreamReplaceTest, CameraStreamsTakeTheHeaderTextsOfTheFile) {
  DirectoryLayout layout;
  layout.version = "1.1.0";
  layout.write_bwc = true;
  layout.top["terid"] = "T1";
  layout.top["date"] = "D1";
  layout.top["cmp"] = "OLDCMP";
  layout.top["st"] = 10000;
  layout.top["et"] = 20000;
  layout.top["bwc"] = "CAM1";
  const std::vector<uint8_t> cam1 = GzipMember(Pattern(100, 3));
  const std::vector<uint8_t> cam2 = GzipMember(Pattern(100, 4));
  layout.streams = {Stream(cam1, 100, 3, "CAM1"), Stream(cam2, 100, 3, "CAM2")};
  const std::vector<uint8_t> before = BuildDirectoryFile(layout);
  const int64_t c1 = static_cast<int64_t>(cam1.size());
  const int64_t c2 = static_cast<int64_t>(cam2.size());
  // Prepare() sets C2, yet this holds OLDCMP: a camera merge takes its header texts from the file
  // and not from the object. The text is split at the flow array so that a case supplies just its
  // entries.
  const std::string texts_before_flow =
      "{\"bwc\":\"CAM1\",\"cmp\":\"OLDCMP\",\"date\":\"D1\",\"dbv\":\"\",\"dmcu\":\"\","
      "\"et\":20000,\"flow\":[";
  const std::string texts_after_flow = std::string("],") + kNineEmptyInputs +
                                       "\"lce\":\"\",\"st\":10000,\"terid\":\"T1\","
                                       "\"version\":\"1.1.0\"}\n";
  struct Case {
    const char* name;
    std::string bwc;
    int32_t size;
    std::string flow;  // empty: the file stays as it was
    size_t area;
    std::vector<uint8_t> body;
  };
  // Replacing CAM2 drops its old bytes and leaves CAM1 in front; appending keeps both and adds the
  // new member at the end.
  std::vector<uint8_t> replaced = cam1;
  replaced.insert(replaced.end(), new_member_.begin(), new_member_.end());
  std::vector<uint8_t> appended = cam1;
  appended.insert(appended.end(), cam2.begin(), cam2.end());
  appended.insert(appended.end(), new_member_.begin(), new_member_.end());
  // Three entries put the first stream at 721 and two at 601; the areas are one less. The last
  // case offers 50 bytes against the 100 already stored, so the file must not change.
  const Case cases[] = {
      {"new camera appended", "CAM3", 6000,
       RewrittenEntry(c1, 100, "CAM1", 3, 721) + "," +
           RewrittenEntry(c2, 100, "CAM2", 3, 721 + c1) + "," +
           RewrittenEntry(new_size(), 6000, "CAM3", 3, 721 + c1 + c2),
       720, appended},
      {"known camera replaced by a larger stream", "CAM2", 6000,
       RewrittenEntry(c1, 100, "CAM1", 3, 601) + "," +
           RewrittenEntry(new_size(), 6000, "CAM2", 3, 601 + c1),
       600, replaced},
      {"known camera kept for a smaller stream", "CAM2", 50, "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path_, before);
    BlackBoxFile file;
    Prepare(&file);
    ASSERT_TRUE(Merge(&file, new_member_, c.size, path_, StreamKind::kBwc, c.bwc));
    const std::vector<uint8_t> expected =
        c.flow.empty() ? before
                       : CraftFile(texts_before_flow + c.flow + texts_after_flow, c.area, c.body);
    EXPECT_EQ(ReadFileBytes(path_), expected);
    EXPECT_TRUE(file.format_version().HasDeviceFields());
  }
}

TEST_F(StreamReplaceTest, UsesTheDirectoryPositionsOfTheOldFile) {
  struct Case {
    const char* name;
    size_t area;
    std::string trailing;
    StreamKind kind;
  };
  // With an area of 600 the single stream lies at 601 instead of the usual 481, so a position
  // computed from the number of entries would read the wrong bytes. The trailing text belongs to
  // no entry and must not be taken for part of a stream.
  const Case cases[] = {
      {"grown header area, replace", 600, "", StreamKind::kBbk},
      {"grown header area, append", 600, "", StreamKind::kSv},
      {"bytes after the last stream, replace", 0, "left over", StreamKind::kBbk},
      {"bytes after the last stream, append", 0, "left over", StreamKind::kSv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path_, OneStreamFile(c.area, c.trailing));
    BlackBoxFile file;
    Prepare(&file);
    ASSERT_TRUE(Merge(&file, new_member_, 6000, path_, c.kind, ""));
    BlackBoxFile reread;
    ASSERT_TRUE(reread.LoadFile(path_.c_str()));
    const bool appended = c.kind == StreamKind::kSv;
    ASSERT_EQ(reread.directory().count(), appended ? 2 : 1);
    EXPECT_EQ(Decoded(reread, 0), appended ? old_payload_ : new_payload_);
    if (appended) {
      EXPECT_EQ(Decoded(reread, 1), new_payload_);
    }
    const size_t streams = appended ? old_member_.size() + new_member_.size() : new_member_.size();
    // The exact size shows that the trailing bytes are gone and that a replaced file returns to
    // the usual start at 481.
    EXPECT_EQ(ReadFileBytes(path_).size(), (appended ? 601 : 481) + streams);
  }
}

TEST_F(StreamReplaceTest, DirectoryDescribesTheRewrittenFile) {
  for (const StreamKind kind : {StreamKind::kBbk, StreamKind::kSv}) {
    SCOPED_TRACE(static_cast<int32_t>(kind));
    WriteFileBytes(path_, OneStreamFile(600, "left over"));
    BlackBoxFile file;
    Prepare(&file);
    ASSERT_TRUE(Merge(&file, new_member_, 6000, path_, kind, ""));
    BlackBoxFile reread;
    ASSERT_TRUE(reread.LoadFile(path_.c_str()));
    // The object's own directory must follow the rewrite, or a later lookup through it would use
    // positions of the old layout.
    ExpectSameDirectory(file.directory(), reread.directory());
    EXPECT_EQ(file.FindStream(kind, ""), kind == StreamKind::kBbk ? 0 : 1);
  }
}

TEST_F(StreamReplaceTest, GrowsTheHeaderAreaForALongHeaderText) {
  WriteFileBytes(path_, OneStreamFile());
  BlackBoxFile file;
  Prepare(&file);
  // Lengthens the header text past 480 bytes, so one entry needs the area of 600 and the stream
  // starts at 601.
  file.dmcu = std::string(300, 'm');
  ASSERT_TRUE(Merge(&file, new_member_, 6000, path_, StreamKind::kBbk, ""));
  BlackBoxFile reread;
  ASSERT_TRUE(reread.LoadFile(path_.c_str()));
  EXPECT_EQ(reread.directory().entry(0).offset, 601);
  EXPECT_EQ(Decoded(reread, 0), new_payload_);
  EXPECT_EQ(reread.dmcu, std::string(300, 'm'));
}

TEST_F(StreamReplaceTest, RefusesFilesItCannotRewriteSafely) {
  std::vector<StatusRecord> records(1);
  records[0] = StatusRecord{};
  records[0].time = SYSTEMTIME{2024, 5, 1, 6, 7, 8, 9, 0};
  const std::string v100 = dir_.File("v100.bbk");
  ASSERT_TRUE(ConvertBBKStructToBsonFile("T", "D", &records, v100.c_str(), nullptr));
  std::vector<uint8_t> cut = OneStreamFile();
  // One byte less makes the stream's epos lie past the end of the file.
  cut.pop_back();
  std::vector<uint8_t> no_ziptype = OneStreamFile();
  const std::string key = "\"ziptype\":5";
  const std::string text(no_ziptype.begin(), no_ziptype.end());
  const size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos);
  // at + 1 skips the opening quote. Changing the letter's case keeps the text's length, so the
  // positions in the directory stay right and the missing key is the one reason to refuse.
  no_ziptype[at + 1] = 'Z';  // "Ziptype": the first entry has no ziptype
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  const Case cases[] = {
      {"version 1.0.0 has no directory", ReadFileBytes(v100),
       "No stream directory to merge into! " + path_},
      {"stream reaches past the end", cut, "Invalid JSON file, parse length exception!"},
      {"first entry without ziptype", no_ziptype, "ZipType field is invalid."},
      {"header is not JSON", CraftFile("{]", 0, old_member_),
       "Parse Json failed! * Line 1, Column 2\n  Missing '}' or object member name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path_, c.bytes);
    log_.Clear();
    BlackBoxFile file;
    Prepare(&file);
    EXPECT_FALSE(Merge(&file, new_member_, 6000, path_, StreamKind::kBbk, ""));
    EXPECT_EQ(log_.lines(), std::vector<std::string>{LogCapture::Line(c.message)});
    EXPECT_EQ(ReadFileBytes(path_), c.bytes);
  }
  EXPECT_EQ(DirectoryNames(dir_.path()), (std::vector<std::string>{"day.bbk", "v100.bbk"}));
}

TEST_F(StreamReplaceTest, FailedRewriteLeavesTheOldFile) {
  const std::vector<uint8_t> before = OneStreamFile();
  // Written before the limit is set, so that the limit affects the merge alone.
  WriteFileBytes(path_, before);
  {
    BlackBoxFile file;
    Prepare(&file);
    FileSizeLimit limit(1000);  // the new file cannot be written whole
    EXPECT_FALSE(Merge(&file, new_member_, 6000, path_, StreamKind::kBbk, ""));
  }
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_EQ(ReadFileBytes(path_), before);
  // A partly written new file must be gone as well.
  EXPECT_EQ(DirectoryNames(dir_.path()), std::vector<std::string>{"day.bbk"});
}

TEST_F(StreamReplaceTest, FailsWhenNoFileCanBeCreatedBesideTheOld) {
  // A name so long that the temporary name beside it exceeds the limit of
  // the file system, for any user.
  const std::string long_path = dir_.File(std::string(250, 'n'));
  const std::vector<uint8_t> before = OneStreamFile();
  WriteFileBytes(long_path, before);
  BlackBoxFile file;
  Prepare(&file);
  EXPECT_FALSE(Merge(&file, new_member_, 6000, long_path, StreamKind::kBbk, ""));
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_EQ(ReadFileBytes(long_path), before);
  EXPECT_EQ(DirectoryNames(dir_.path()).size(), 1u);
}

TEST_F(StreamReplaceTest, KeepsThePermissionBitsOfTheFile) {
  WriteFileBytes(path_, OneStreamFile());
  // Set explicitly, since the rewrite puts a new file in place of the old one and that file would
  // otherwise get default permissions.
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  BlackBoxFile file;
  Prepare(&file);
  ASSERT_TRUE(Merge(&file, new_member_, 6000, path_, StreamKind::kBbk, ""));
  struct stat status;
  ASSERT_EQ(stat(path_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(StreamReplaceTest, WritesAMissingOrEmptyFileThroughTheOpenOutput) {
  // Without an open output there is nothing to write through.
  BlackBoxFile unopened;
  Prepare(&unopened);
  unopened.version = "1.0.2";
  // Nothing is there to merge into and no output is open, so the call fails and must not create
  // the file.
  EXPECT_FALSE(Merge(&unopened, new_member_, 6000, path_, StreamKind::kBbk, ""));
  EXPECT_FALSE(FileExists(path_));

  BlackBoxFile file;
  Prepare(&file);
  file.version = "1.0.2";
  // There is no old header to take these texts from, so the object has to supply them.
  file.terid = "T1";
  file.date = "D1";
  ASSERT_TRUE(file.OpenForWrite(path_.c_str()));  // creates the empty file
  ASSERT_TRUE(Merge(&file, new_member_, 6000, path_, StreamKind::kBbk, ""));
  ASSERT_TRUE(file.Close());
  // Unlike RewrittenEntry() this has no bwc key: a new file of version 1.0.2 gets the same entry
  // form that FinishSingle writes.
  const std::string flow = "{\"assize\":" + Num(new_size()) +
                           ",\"bsize\":6000,\"epos\":" + Num(481 + new_size()) +
                           ",\"name\":1,\"spos\":481,\"ziptype\":5}";
  EXPECT_EQ(ReadFileBytes(path_), CraftFile(Header(flow), 480, new_member_));
  EXPECT_TRUE(log_.lines().empty());
}

TEST(FileSizeTest, SizesAndExistence) {
  ScratchDir dir;
  WriteFileBytes(dir.File("empty"), {});
  WriteFileBytes(dir.File("five"), {1, 2, 3, 4, 5});
  struct Case {
    const char* name;
    int64_t size;
    bool exists_non_empty;
  };
  // A size of 0 does not tell a missing file from an empty one, and neither counts as existing
  // with content.
  const Case cases[] = {{"missing", 0, false}, {"empty", 0, false}, {"five", 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    EXPECT_EQ(bbkconv::FileSize(path.c_str()), c.size);
    EXPECT_EQ(bbkconv::FileExistsNonEmpty(path.c_str()), c.exists_non_empty);
  }
}

// A file that exists but cannot be opened or measured is taken to have
// content, so that no writer truncates it; a missing one stays missing.
TEST(FileSizeTest, UnmeasurableFileCountsAsNonEmpty) {
  ScratchDir dir;
  WriteFileBytes(dir.File("five"), {1, 2, 3, 4, 5});
  WriteFileBytes(dir.File("empty"), {});
  struct Case {
    const char* name;
    int64_t failing_operation;  // 0: the open, 1: the seek to the end
    bool exists_non_empty;
  };
  // The empty file counts as non-empty here because its size could not be learned. The missing one
  // cannot be opened either, but must not be mistaken for a file with content.
  const Case cases[] = {{"five", 0, true},
                        {"five", 1, true},
                        {"empty", 0, true},
                        {"empty", 1, true},
                        {"missing", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " failing at " + std::to_string(c.failing_operation));
    bbkconv::FileFaultPlan plan;
    plan.fail_at = c.failing_operation;
    bbkconv::SetFileFaultPlan(&plan);
    const bool exists_non_empty = bbkconv::FileExistsNonEmpty(dir.File(c.name).c_str());
    // Cleared before the check and before plan goes out of scope, since the plan was handed over
    // by address and could otherwise affect later file operations.
    bbkconv::SetFileFaultPlan(nullptr);
    EXPECT_EQ(exists_non_empty, c.exists_non_empty);
  }
}

}  // namespace
}  // namespace bbkconv_test
