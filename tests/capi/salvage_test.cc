// Salvage through include/bbkconv/bbk.h, against the shared library: damaged
// copies of day files give a valid file whose records are the first records
// of the good file, with counts of what was saved and lost.
#include <bbkconv/bbk.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::ReadFileBytes;
using bbkconv_test::RecorderDay;
using bbkconv_test::ScratchDir;
using bbkconv_test::WriteFileBytes;
using Bytes = std::vector<uint8_t>;
// Each record as its bytes, so that records of any family compare alike.
using Records = std::vector<std::string>;

// An hour with a sample every ten seconds, a smaller day than the round trip test uses.
constexpr RecorderDay::Plan kPlan{3600, 10, 0, 60, 48, 4};

// Reads one family with no camera id. A cursor that cannot be opened gives an empty result without
// a test failure, so a test that relies on records being there has to check for that itself.
template <typename Record>
Records ReadRecords(const std::string& path, int family,
                    int (*next)(bbk_cursor_t*, Record*, bbk_error_t*)) {
  Records records;
  bbk_file_t* file = nullptr;
  EXPECT_EQ(bbk_file_open(path.c_str(), &file, nullptr), BBK_OK) << path;
  bbk_cursor_t* cursor = nullptr;
  if (file != nullptr &&
      bbk_cursor_open(file, family, nullptr, nullptr, &cursor, nullptr) == BBK_OK) {
    Record record;
    while (next(cursor, &record, nullptr) == BBK_OK) {
      // Built with an explicit length, so zero bytes inside the record do not cut the string
      // short.
      records.emplace_back(reinterpret_cast<const char*>(&record), sizeof(record));
    }
    // The cursor reads from file, so it is closed first.
    bbk_cursor_close(cursor);
  }
  bbk_file_close(file);
  return records;
}

struct DayRecords {
  Records status, alarms, personnel;
};

// Opens the file anew for each family, so the result holds no handle and the path can be
// overwritten afterwards.
DayRecords ReadDay(const std::string& path) {
  return {ReadRecords(path, BBK_RECORDS_STATUS, bbk_cursor_next_status),
          ReadRecords(path, BBK_RECORDS_ALARM, bbk_cursor_next_alarm),
          ReadRecords(path, BBK_RECORDS_PERSONNEL, bbk_cursor_next_personnel)};
}

// Zero means the validator ran and found nothing wrong. The count is taken before the report is
// freed.
size_t ProblemCount(const std::string& path) {
  bbk_report_t* report = nullptr;
  EXPECT_EQ(bbk_validate_file(path.c_str(), nullptr, &report, nullptr), BBK_OK);
  const size_t count = bbk_report_count(report);
  bbk_report_free(report);
  return count;
}

// The size test has to come first: this form of std::equal reads as many elements from whole as
// prefix has, and would run past the end of a shorter one. An empty prefix passes, so callers also
// check how many records were kept.
bool IsPrefix(const Records& prefix, const Records& whole) {
  return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

// Tells the damage functions where a stream's stored bytes lie. The offset and size are plain
// numbers, still usable after the file is closed.
bbk_stream_info_t StreamInfo(const std::string& path, int32_t index) {
  bbk_file_t* file = nullptr;
  EXPECT_EQ(bbk_file_open(path.c_str(), &file, nullptr), BBK_OK);
  bbk_stream_info_t info{};
  EXPECT_EQ(bbk_file_stream_info(file, index, &info, nullptr), BBK_OK);
  bbk_file_close(file);
  return info;
}

// Good files are written once and shared by all tests, so no test may change them. damaged.bbk and
// saved.bbk are overwritten by one test after another; each test must therefore read its results
// before it salvages again.
class SalvageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir();
    const RecorderDay day = RecorderDay::Make(kPlan);
    ASSERT_TRUE(day.WriteFull(dir_->File("full.bbk")));
    ASSERT_TRUE(day.WriteStatus(dir_->File("status.bbk")));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static std::string File(const std::string& name) { return dir_->File(name); }

  // Writes a copy of the good file name, changed by damage, as damaged.bbk.
  static std::string Damaged(const std::string& name, void (*damage)(const std::string&, Bytes*)) {
    // Works on a copy in memory, leaving the good file as it was. damage also gets the good file's
    // path, since stream positions have to be looked up in a file that still opens. As a plain
    // function pointer, it takes only lambdas without captures.
    Bytes bytes = ReadFileBytes(File(name));
    damage(File(name), &bytes);
    WriteFileBytes(File("damaged.bbk"), bytes);
    return File("damaged.bbk");
  }

  // Uses the default options and a fixed output path, from which the tests read the result.
  static int Salvage(const std::string& input, bbk_salvage_summary_t* summary, bbk_error_t* error) {
    return bbk_salvage_file(input.c_str(), File("saved.bbk").c_str(), nullptr, summary, error);
  }

  static ScratchDir* dir_;
};

ScratchDir* SalvageTest::dir_ = nullptr;

TEST_F(SalvageTest, IntactFileSavesEveryRecord) {
  const std::string good = File("full.bbk");
  bbk_salvage_summary_t summary;
  bbk_error_t error;
  ASSERT_EQ(Salvage(good, &summary, &error), BBK_OK) << error.message;
  const DayRecords before = ReadDay(good);
  const DayRecords after = ReadDay(File("saved.bbk"));
  // Two empty lists would also compare equal, so these checks keep the comparisons below from
  // passing on nothing.
  ASSERT_FALSE(before.status.empty());
  ASSERT_FALSE(before.personnel.empty());
  EXPECT_EQ(after.status, before.status);
  EXPECT_EQ(after.alarms, before.alarms);
  EXPECT_EQ(after.personnel, before.personnel);
  EXPECT_EQ(summary.records_saved[BBK_RECORDS_STATUS], static_cast<int64_t>(before.status.size()));
  EXPECT_EQ(summary.records_saved[BBK_RECORDS_ALARM], static_cast<int64_t>(before.alarms.size()));
  EXPECT_EQ(summary.records_saved[BBK_RECORDS_PERSONNEL],
            static_cast<int64_t>(before.personnel.size()));
  // The arrays are indexed by the family constants, so this covers the families from 1 up, also
  // those the test does not read.
  for (int family = 1; family < BBK_SALVAGE_FAMILY_SLOTS; ++family) {
    EXPECT_EQ(summary.records_lost[family], 0) << family;
  }
  EXPECT_EQ(summary.stream_count, 2);
  EXPECT_EQ(summary.streams_saved, 2);
  EXPECT_EQ(summary.damaged_stream_count, 0);
  EXPECT_EQ(summary.damaged_streams, 0u);
  // Intact streams are copied as they are stored.
  EXPECT_EQ(ReadFileBytes(File("saved.bbk")), ReadFileBytes(good));
}

TEST_F(SalvageTest, TruncatedStatusStreamKeepsItsFirstRecords) {
  const std::string damaged = Damaged("status.bbk", [](const std::string& path, Bytes* bytes) {
    // Keeps two thirds of the first stream and drops whatever follows. With an offset of 200 and a
    // stored size of 1000, 1000 * 2 / 3 gives 666 and the copy ends after 866 bytes.
    const bbk_stream_info_t info = StreamInfo(path, 0);
    bytes->resize(static_cast<size_t>(info.file_offset + info.stored_size * 2 / 3));
  });
  bbk_salvage_summary_t summary;
  bbk_error_t error;
  ASSERT_EQ(Salvage(damaged, &summary, &error), BBK_OK) << error.message;

  const std::string saved = File("saved.bbk");
  EXPECT_EQ(ProblemCount(saved), 0u);
  const Records original = ReadDay(File("status.bbk")).status;
  const Records kept = ReadDay(saved).status;
  EXPECT_TRUE(IsPrefix(kept, original));
  // A third of the member gone takes roughly a third of the records with it.
  EXPECT_GT(kept.size(), original.size() / 2);
  // Strictly fewer, or the cut would not have reached any record.
  EXPECT_LT(kept.size(), original.size());
  EXPECT_EQ(summary.records_saved[BBK_RECORDS_STATUS], static_cast<int64_t>(kept.size()));
  // How many records the lost tail held cannot be known.
  EXPECT_EQ(summary.records_lost[BBK_RECORDS_STATUS], BBK_SALVAGE_UNKNOWN);
  // Only the damaged stream's families become unknown; the others still report a definite zero.
  EXPECT_EQ(summary.records_lost[BBK_RECORDS_PERSONNEL], 0);
  EXPECT_EQ(summary.damaged_stream_count, 1);
  EXPECT_EQ(summary.damaged_streams, 1u);
  // A damaged stream counts as saved too when part of it could be kept.
  EXPECT_EQ(summary.streams_saved, 1);
}

// The flip keeps the file's length, so the second stream stays at its offset and must come through
// complete. XOR with a nonzero value is certain to change the byte.
TEST_F(SalvageTest, FlippedByteMidStreamKeepsTheOtherStreamWhole) {
  const std::string damaged = Damaged("full.bbk", [](const std::string& path, Bytes* bytes) {
    const bbk_stream_info_t info = StreamInfo(path, 0);
    (*bytes)[static_cast<size_t>(info.file_offset + info.stored_size / 2)] ^= 0x5A;
  });
  bbk_salvage_summary_t summary;
  bbk_error_t error;
  ASSERT_EQ(Salvage(damaged, &summary, &error), BBK_OK) << error.message;

  const std::string saved = File("saved.bbk");
  EXPECT_EQ(ProblemCount(saved), 0u);
  const DayRecords original = ReadDay(File("full.bbk"));
  const DayRecords kept = ReadDay(saved);
  EXPECT_EQ(kept.personnel, original.personnel);
  EXPECT_FALSE(kept.status.empty());
  // Equality is allowed, unlike after a truncation: a changed byte in compressed data can alter
  // the content without ending the decompression early. The loss is still reported as unknown.
  EXPECT_LE(kept.status.size(), original.status.size());
  EXPECT_EQ(summary.records_saved[BBK_RECORDS_STATUS], static_cast<int64_t>(kept.status.size()));
  EXPECT_EQ(summary.records_saved[BBK_RECORDS_PERSONNEL],
            static_cast<int64_t>(original.personnel.size()));
  EXPECT_EQ(summary.records_lost[BBK_RECORDS_STATUS], BBK_SALVAGE_UNKNOWN);
  EXPECT_EQ(summary.records_lost[BBK_RECORDS_PERSONNEL], 0);
  EXPECT_EQ(summary.damaged_streams, 1u);
  EXPECT_EQ(summary.streams_saved, 2);
}

TEST_F(SalvageTest, RefusesWhatHoldsNothingToSave) {
  struct Case {
    const char* name;
    void (*damage)(const std::string&, Bytes*);
    // Expected both as the return value and in error.code.
    int code;
  };
  // The first case replaces the whole file with 40 braces, so no NUL ends the header. The second
  // spoils only the first byte and leaves the NUL in place.
  const Case cases[] = {
      {"header without NUL", [](const std::string&, Bytes* b) { b->assign(40, '{'); }, BBK_EFORMAT},
      {"header not JSON", [](const std::string&, Bytes* b) { (*b)[0] = 'x'; }, BBK_EFORMAT},
      {"stream cut inside its gzip header",
       [](const std::string& path, Bytes* b) {
         // A gzip header takes at least 10 bytes, so 6 leave no compressed data and not a single
         // record to recover.
         b->resize(static_cast<size_t>(StreamInfo(path, 0).file_offset + 6));
       },
       BBK_ECORRUPT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the output of an earlier test or case, which would otherwise make the FileExists
    // check fail. The result is ignored because there may be no such file.
    std::remove(File("saved.bbk").c_str());
    const std::string damaged = Damaged("status.bbk", c.damage);
    bbk_salvage_summary_t summary;
    // A marker that no real run on this file would give, to show whether a failed call writes to
    // the summary.
    summary.streams_saved = 77;
    bbk_error_t error;
    EXPECT_EQ(Salvage(damaged, &summary, &error), c.code);
    EXPECT_EQ(error.code, c.code);
    EXPECT_NE(std::string(error.message).find(damaged), std::string::npos) << error.message;
    EXPECT_EQ(summary.streams_saved, 77);  // untouched on failure
    EXPECT_FALSE(bbkconv_test::FileExists(File("saved.bbk")));
  }
}

TEST_F(SalvageTest, RejectsBadArguments) {
  bbk_salvage_options_t options = BBK_SALVAGE_OPTIONS_INIT;
  // One above 9, the highest level zlib accepts.
  options.compression_level = 10;
  const std::string in = File("status.bbk");
  const std::string out = File("saved.bbk");
  EXPECT_EQ(bbk_salvage_file(nullptr, out.c_str(), nullptr, nullptr, nullptr), BBK_EINVAL);
  EXPECT_EQ(bbk_salvage_file(in.c_str(), nullptr, nullptr, nullptr, nullptr), BBK_EINVAL);
  EXPECT_EQ(bbk_salvage_file(in.c_str(), out.c_str(), &options, nullptr, nullptr), BBK_EINVAL);
  // Restores the valid level, so that the next refusal can only come from struct_size.
  options = BBK_SALVAGE_OPTIONS_INIT;
  options.struct_size = 8;
  EXPECT_EQ(bbk_salvage_file(in.c_str(), out.c_str(), &options, nullptr, nullptr), BBK_EINVAL);
}

}  // namespace
