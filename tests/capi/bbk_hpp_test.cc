// The C++ wrapper include/bbkconv/bbk.hpp over the shared library: its
// iteration hands out what the C cursors do, its writer makes what the C
// writer makes, its validation reports what the C checks find, and failures
// throw bbk::Error with the C error's code.
#include <gtest/gtest.h>
#include <bbkconv/bbk.hpp>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::RecorderDay;
using bbkconv_test::ScratchDir;

// An hour with a sample every 5 s, so the tests expect 3600 / 5 = 720 status records.
constexpr RecorderDay::Plan kPlan{3600, 5, 0, 60, 96, 4};
// Where the first stream of a file of two streams begins.
constexpr size_t kFirstStreamOffset = 601;

// Records compared whole, reserved bytes included.
template <typename Record>
bool SameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
  // The sizes come first, so that memcmp never reads past the shorter vector. Two empty vectors
  // skip memcmp, since data() may then be null, which memcmp does not allow even for a length of
  // zero.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Record)) == 0);
}

// The records the C functions hand out, without the wrapper.
template <typename Record>
std::vector<Record> ReadWithC(const bbk::File& file, int family, const char* camera,
                              int (*next)(bbk_cursor_t*, Record*, bbk_error_t*)) {
  // The caller passes the next function that belongs to family, as Record is deduced from it. A
  // failed open is noted with EXPECT, because gtest's ASSERT macros return without a value and
  // cannot be used in a function that returns one.
  std::vector<Record> records;
  bbk_cursor_t* cursor = nullptr;
  EXPECT_EQ(bbk_cursor_open(file.handle(), family, camera, nullptr, &cursor, nullptr), BBK_OK);
  Record record;
  while (next(cursor, &record, nullptr) == BBK_OK) records.push_back(record);
  // The loop ends on any result but BBK_OK, the end of the records and an error alike; a read cut
  // short shows up as a difference in SameRecords.
  bbk_cursor_close(cursor);
  return records;
}

// Takes a temporary cursor as well as a named one, and reads it to its end. The record type is
// deduced from begin() inside decltype, which does not run the call, so no record is lost to it;
// decay drops the const and the reference, leaving a type the vector can store.
template <typename Cursor>
auto Collect(Cursor&& cursor) {
  std::vector<std::decay_t<decltype(*cursor.begin())>> records;
  for (const auto& record : cursor) records.push_back(record);
  return records;
}

// Both recordings are written once for the whole suite and shared by its tests, so a test must not
// change them. Damage is done to bytes in memory, and new files get names of their own in the same
// directory.
class BbkHppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Has to come first: Full() and Camera() build their paths from dir_.
    dir_ = new ScratchDir();
    const RecorderDay day = RecorderDay::Make(kPlan);
    ASSERT_TRUE(day.WriteFull(Full()));
    ASSERT_TRUE(day.WriteCamera(Camera()));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Full() { return dir_->File("full.bbk"); }
  static std::string Camera() { return dir_->File("camera.bbk"); }

  // A pointer, so that the directory exists only between the suite's set-up and tear-down rather
  // than for the life of the program.
  static ScratchDir* dir_;
};
ScratchDir* BbkHppTest::dir_ = nullptr;

// Compares the wrapper's range-for, family by family, with the same records read through the C
// cursor functions on the same open file.
TEST_F(BbkHppTest, IterationGivesTheCursorsRecords) {
  const bbk::File file = bbk::File::open(Full());
  std::vector<bbk_status_t> status;
  for (const bbk_status_t& s : file.status()) status.push_back(s);
  EXPECT_EQ(status.size(), kPlan.seconds / kPlan.sample_every);
  EXPECT_TRUE(
      SameRecords(status, ReadWithC(file, BBK_RECORDS_STATUS, nullptr, &bbk_cursor_next_status)));
  EXPECT_TRUE(SameRecords(Collect(file.alarms()),
                          ReadWithC(file, BBK_RECORDS_ALARM, nullptr, &bbk_cursor_next_alarm)));
  EXPECT_TRUE(SameRecords(Collect(file.obd()),
                          ReadWithC(file, BBK_RECORDS_OBD, nullptr, &bbk_cursor_next_obd)));
  EXPECT_TRUE(SameRecords(Collect(file.personnel()), ReadWithC(file, BBK_RECORDS_PERSONNEL, nullptr,
                                                               &bbk_cursor_next_personnel)));

  const std::vector<uint8_t> bytes = bbkconv_test::ReadFileBytes(Camera());
  bbk::File camera = bbk::File::open_image(bytes, BBK_IMAGE_COPY);
  // Moved before anything is read, so all that follows shows that the new object has taken over
  // the open image.
  bbk::File moved = std::move(camera);
  ASSERT_EQ(moved.cameras(), std::vector<std::string>{RecorderDay::kCameraId});
  const std::string id = moved.cameras().front();
  const auto events = Collect(moved.camera_events(id));
  // Without this check, two empty lists would pass as equal.
  EXPECT_FALSE(events.empty());
  EXPECT_TRUE(SameRecords(events, ReadWithC(moved, BBK_RECORDS_CAMERA_EVENT, id.c_str(),
                                            &bbk_cursor_next_camera_event)));
  EXPECT_EQ(Collect(moved.camera_status(id)).size(), kPlan.seconds / kPlan.sample_every);
}

// One cursor hands out records of several families, and r.family tells which member of r.as may be
// read. Sorted by family, they must equal what a cursor for that family alone gives, in the same
// order.
TEST_F(BbkHppTest, OnePassCursorGivesEveryFamilysRecords) {
  const bbk::File file = bbk::File::open(Full());
  std::vector<bbk_status_t> status;
  std::vector<bbk_obd_t> obd;
  for (const bbk_record_t& r : file.records(BBK_STATUS_STREAM_FAMILIES)) {
    if (r.family == BBK_RECORDS_STATUS) status.push_back(r.as.status);
    if (r.family == BBK_RECORDS_OBD) obd.push_back(r.as.obd);
  }
  EXPECT_TRUE(SameRecords(status, Collect(file.status())));
  EXPECT_TRUE(SameRecords(obd, Collect(file.obd())));
  // The error comes from making the cursor, before any record is asked for.
  EXPECT_THROW(file.records(BBK_FAMILY_BIT(BBK_RECORDS_STATUS), bbk::ReadOptions(), "CAM07"),
               bbk::Error);
}

TEST_F(BbkHppTest, OptionsReachTheCursor) {
  const bbk::File file = bbk::File::open(Full());
  // 00:10:00 to 00:10:59 and 00:20:00 to 00:20:09, a sample every 5 s.
  const auto ranged =
      Collect(file.status(bbk::ReadOptions().add_range(1000, 1059).add_range(2000, 2009)));
  // The bounds are clock digits, not seconds, and both ends count: 00:10:00 to 00:10:59 holds the
  // seconds 0, 5, ... 55, which is 12 samples, and 00:20:00 to 00:20:09 holds 0 and 5, which is 2.
  EXPECT_EQ(ranged.size(), 12u + 2u);

  // The cursor is given the flag's address, so the variable has to outlive it. Setting it between
  // two calls takes effect at the next one.
  volatile uint8_t stop = 0;
  bbk::StatusCursor cursor = file.status(bbk::ReadOptions().stop_flag(&stop));
  bbk_status_t record;
  ASSERT_TRUE(cursor.next(&record));
  stop = 1;
  EXPECT_FALSE(cursor.next(&record));
  // next() returns false here just as it does at the end of the records; stopped() tells the two
  // apart.
  EXPECT_TRUE(cursor.stopped());
  bbk::StatusCursor moved = std::move(cursor);
  EXPECT_TRUE(moved.stopped());
  // The stopped state moves along with the cursor, so a loop over the new one would run zero
  // times.
  EXPECT_EQ(moved.begin(), moved.end());
}

// The lambdas capture nothing, so that they convert to plain function pointers; the paths reach
// them as arguments. None of the failures in the table concerns a place in the file, hence the
// offset of -1.
TEST_F(BbkHppTest, FailuresThrowTheCErrorsCode) {
  struct Case {
    const char* name;
    void (*call)(const std::string& full, const std::string& camera);
    int code;
  };
  const Case cases[] = {
      {"missing file",
       [](const std::string& full, const std::string&) { bbk::File::open(full + ".missing"); },
       BBK_EIO},
      {"no such camera",
       [](const std::string& full, const std::string&) {
         bbk::File::open(full).camera_events("CAM99");
       },
       BBK_ENOTFOUND},
      {"no status stream",
       [](const std::string&, const std::string& camera) { bbk::File::open(camera).status(); },
       BBK_ENOTFOUND},
      {"stream index",
       [](const std::string& full, const std::string&) { bbk::File::open(full).read_stream(7); },
       BBK_EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call(Full(), Camera());
      ADD_FAILURE() << "no exception";
    } catch (const bbk::Error& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_STRNE(error.what(), "");
      EXPECT_EQ(error.file_offset(), -1);
    }
  }
  std::vector<uint8_t> bytes = bbkconv_test::ReadFileBytes(Full());
  // XOR with 0xFF flips every bit, so the byte is sure to change whatever it held.
  bytes[kFirstStreamOffset + 20] ^= 0xFF;  // inside the first stream's deflate data
  // The image is borrowed, not copied, so bytes must stay alive and unchanged as long as damaged
  // is in use. Opening lies outside the try block: the damage is expected to surface only in
  // status().
  const bbk::File damaged = bbk::File::open_image(bytes, BBK_IMAGE_BORROW);
  try {
    damaged.status();
    ADD_FAILURE() << "no exception";
  } catch (const bbk::Error& error) {
    EXPECT_EQ(error.code(), BBK_ECORRUPT);
    EXPECT_EQ(error.stream_index(), 0);
    // Only a lower bound, since the decoder may notice the damage some way behind the changed
    // byte.
    EXPECT_GE(error.file_offset(), kFirstStreamOffset);
  }
}

// The header of file as a writer takes it; the texts live as long as file.
bbk_write_header_t WriteHeaderOf(const bbk::File& file) {
  // Only pointers are copied from this local struct, so the texts outlive it. Fields not set below
  // stay zero.
  const bbk_header_t read = file.header();
  bbk_write_header_t header{};
  header.date = read.date;
  header.terminal_id = read.terminal_id;
  header.device_cmp = read.device_cmp;
  header.device_lce = read.device_lce;
  header.device_dbv = read.device_dbv;
  header.device_dmcu = read.device_dmcu;
  for (int i = 0; i < 9; ++i) header.input_names[i] = read.input_names[i];
  return header;
}

// The record type of the cursor selects the overload of Writer::add, so one template serves every
// family.
template <typename Cursor>
void AddAll(bbk::Writer* writer, Cursor&& cursor) {
  for (const auto& record : cursor) writer->add(record);
}

// Copies the records of all families through the wrapper and expects the very bytes of the full
// recording, although the camera events are read from the camera file. Other records, another
// header or other compression settings would break the equality.
TEST_F(BbkHppTest, WriterRemakesTheFileItsCursorsRead) {
  const bbk::File full = bbk::File::open(Full());
  const bbk::File camera = bbk::File::open(Camera());
  const std::string path = dir_->File("written.bbk");
  bbk::Writer writer(path);
  writer.set_header(WriteHeaderOf(full));
  AddAll(&writer, full.status());
  AddAll(&writer, full.alarms());
  AddAll(&writer, full.car_bus());
  AddAll(&writer, full.obd());
  AddAll(&writer, full.personnel());
  AddAll(&writer, camera.camera_events(RecorderDay::kCameraId));
  // Moved with the records already added, so finish() must find them all in the new object.
  bbk::Writer moved = std::move(writer);
  moved.finish();
  EXPECT_EQ(bbkconv_test::ReadFileBytes(path), bbkconv_test::ReadFileBytes(Full()));

  // The same records through the parallel compressor on two threads.
  bbk_write_options_t parallel = BBK_WRITE_OPTIONS_INIT;
  parallel.compressor = BBK_COMPRESSOR_PARALLEL;
  const std::string parallel_path = dir_->File("parallel.bbk");
  bbk::Writer threaded(parallel_path, &parallel);
  threaded.set_threads(2);
  AddAll(&threaded, full.status());
  threaded.finish();
  // Only the number of records is compared: another compressor need not produce the same bytes for
  // the same data.
  size_t records = 0;
  for (const bbk_status_t& s : bbk::File::open(parallel_path).status()) {
    (void)s;
    ++records;
  }
  size_t expected = 0;
  for (const bbk_status_t& s : full.status()) {
    (void)s;
    ++expected;
  }
  EXPECT_EQ(records, expected);

  struct Case {
    const char* name;
    void (*call)(const std::string& dir);
    int code;
  };
  const Case cases[] = {
      {"no such directory",
       [](const std::string& dir) { bbk::Writer(dir + "/no/such/day.bbk").finish(); }, BBK_EIO},
      {"bad level",
       [](const std::string& dir) {
         bbk_write_options_t options = BBK_WRITE_OPTIONS_INIT;
         // One more than 9, the highest level of gzip and zlib.
         options.compression_level = 10;
         bbk::Writer w(dir + "/x.bbk", &options);
       },
       BBK_EINVAL},
      {"terminal id too long",
       [](const std::string& dir) {
         bbk_write_header_t header{};
         // 24 characters without the closing zero, which is already too long.
         header.terminal_id = "TERMINAL-ID-OF-24-BYTES!";
         bbk::Writer(dir + "/x.bbk").set_header(header);
       },
       BBK_EINVAL},
      {"too many threads",
       [](const std::string& dir) { bbk::Writer(dir + "/x.bbk").set_threads(BBK_MAX_THREADS + 1); },
       BBK_EINVAL},
      {"add after finish",
       [](const std::string& dir) {
         bbk::Writer w(dir + "/x.bbk");
         w.finish();
         w.add(bbk_status_t{});
       },
       BBK_EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // Several cases write to the same x.bbk. They run one after another, and each writer is
      // destroyed, by the exception if need be, before the next one opens the file.
      c.call(dir_->path());
      ADD_FAILURE() << "no exception";
    } catch (const bbk::Error& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_STRNE(error.what(), "");
    }
  }
}

TEST_F(BbkHppTest, ValidationReportsWhatTheChecksFind) {
  const bbk::Report clean = bbk::ValidateFile(Full());
  EXPECT_TRUE(clean.empty());
  EXPECT_FALSE(clean.truncated());
  EXPECT_FALSE(clean.stopped());

  std::vector<uint8_t> bytes = bbkconv_test::ReadFileBytes(Full());
  bytes[kFirstStreamOffset + 20] ^= 0xFF;  // inside the first stream's deflate data
  bbk_report_t* c_report = nullptr;
  // Damage found is a result and not a failure of the call, so this returns BBK_OK, whereas
  // reading the same damaged stream throws BBK_ECORRUPT.
  ASSERT_EQ(bbk_validate_image(bytes.data(), bytes.size(), nullptr, &c_report, nullptr), BBK_OK);
  // The wrapper takes c_report over, so nothing here frees it.
  const bbk::Report expected(c_report);
  bbk::Report damaged = bbk::ValidateImage(bytes.data(), bytes.size());
  ASSERT_FALSE(damaged.empty());
  // Fatal if it fails, because the loop below uses the wrapper's indexes on the C report.
  ASSERT_EQ(damaged.size(), expected.size());
  const std::vector<bbk::Problem> problems = damaged.problems();
  for (size_t i = 0; i < problems.size(); ++i) {
    bbk_problem_t p;
    ASSERT_EQ(bbk_report_problem(expected.handle(), i, &p, nullptr), BBK_OK);
    EXPECT_EQ(problems[i].area, p.area);
    EXPECT_EQ(problems[i].code, p.code);
    EXPECT_EQ(problems[i].stream_index, p.stream_index);
    EXPECT_EQ(problems[i].file_offset, p.file_offset);
    EXPECT_EQ(problems[i].message, p.message);
  }
  EXPECT_EQ(problems.front().area, BBK_AREA_GZIP);
  EXPECT_EQ(problems.front().stream_index, 0);
  const bbk::Report moved = std::move(damaged);
  // The problems were copied out before the move, so they can still be counted against the new
  // owner.
  EXPECT_EQ(moved.size(), problems.size());

  // Set before the call, so the checks stop early; the result is still a report, marked as
  // stopped, and not an exception.
  volatile uint8_t stop = 1;
  bbk_validate_options_t options = BBK_VALIDATE_OPTIONS_INIT;
  options.stop_flag = &stop;
  EXPECT_TRUE(bbk::ValidateFile(Full(), &options).stopped());

  try {
    // A file that cannot be opened gives no report at all, so this does throw.
    bbk::ValidateFile(Full() + ".missing");
    ADD_FAILURE() << "no exception";
  } catch (const bbk::Error& error) {
    EXPECT_EQ(error.code(), BBK_EIO);
  }
  try {
    // The size itself is the first index past the end.
    moved.at(moved.size());
    ADD_FAILURE() << "no exception";
  } catch (const bbk::Error& error) {
    EXPECT_EQ(error.code(), BBK_EINVAL);
  }
}

}  // namespace
