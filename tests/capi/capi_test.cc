// The C interface through include/bbkconv/bbk.h, against the shared library:
// files and images, header and directory, stream bytes, the status cursor
// compared with the legacy read, errors, the stop flag, progress and threads.
#include <bbkconv/bbk.h>
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::RecorderDay;
using bbkconv_test::ScratchDir;

// Two hours, a sample every three seconds, so that ranges cut the day.
constexpr RecorderDay::Plan kPlan{7200, 3, 0, 60, 96, 4};
// Where the first stream starts: byte 481 behind a one-entry directory, byte 601 behind a
// two-entry one. Both are literals and not measured from the files, so a header that grows or
// shrinks by even one byte fails the directory test. The damage test also counts from the first of
// them.
constexpr int64_t kOneStreamOffset = 481;
constexpr int64_t kTwoStreamOffset = 601;

// Owns what the C interface hands out.
struct FileCloser {
  void operator()(bbk_file_t* f) const { bbk_file_close(f); }
};
// Callers keep the FilePtr in an outer or earlier scope than the CursorPtr, so destruction in
// reverse order closes a cursor before the file it reads.
struct CursorCloser {
  void operator()(bbk_status_cursor_t* c) const { bbk_status_cursor_close(c); }
};
using FilePtr = std::unique_ptr<bbk_file_t, FileCloser>;
using CursorPtr = std::unique_ptr<bbk_status_cursor_t, CursorCloser>;

// The failure check is an EXPECT because a function that returns a value cannot use ASSERT. A
// failed open is therefore recorded, and the caller still receives whatever pointer the call left,
// which starts as null.
FilePtr OpenPath(const std::string& path) {
  bbk_file_t* file = nullptr;
  bbk_error_t error;
  EXPECT_EQ(bbk_file_open(path.c_str(), &file, &error), BBK_OK) << error.message;
  return FilePtr(file);
}

// Every record a cursor hands out; *end is the code that ended it.
std::vector<bbk_status_t> ReadAll(const bbk_file_t* file, const bbk_read_options_t* options,
                                  int* end = nullptr) {
  std::vector<bbk_status_t> records;
  bbk_status_cursor_t* raw = nullptr;
  bbk_error_t error;
  // On a failed open the result is empty and *end keeps the caller's value, so a caller that
  // checks the end code should initialize it to something other than the code it expects.
  if (bbk_status_cursor_open(file, options, &raw, &error) != BBK_OK) {
    ADD_FAILURE() << error.message;
    return records;
  }
  CursorPtr cursor(raw);
  bbk_status_t record;
  int code;
  // One record buffer serves the whole loop, and push_back copies it before the next call
  // overwrites it. Any code other than BBK_OK ends the loop, errors included, so a caller that
  // cares must look at *end.
  while ((code = bbk_status_cursor_next(cursor.get(), &record, &error)) == BBK_OK) {
    records.push_back(record);
  }
  if (end != nullptr) *end = code;
  // The end is sticky: one more call after BBK_DONE, or after an error, must give the same code
  // again and not restart or hand out a record.
  EXPECT_EQ(bbk_status_cursor_next(cursor.get(), &record, &error), code) << "the end repeats";
  return records;
}

// Reads the same file through the older C++ entry point, which serves as the reference for the
// cursor. The call fills people, alarms, progress and header info as well, but only the status
// records are returned. A null ranges pointer and a pointer to an empty vector are different
// inputs here, and the cursor test passes both.
std::vector<StatusRecord> ReadLegacy(const std::string& path,
                                     const std::vector<TimeRange>* ranges) {
  std::vector<StatusRecord> status;
  std::vector<PinfoRecord> people;
  std::vector<AlarmRecord> alarms;
  int32_t progress = 0;
  HeaderInfo info{};
  EXPECT_TRUE(ConvertJsonFileToBBkStructEx(path.c_str(), &status, &progress, &people, nullptr,
                                           ranges, &info, &alarms, nullptr, nullptr, nullptr));
  return status;
}

// Compares field by field because the two structs differ in names and packing. The checks are
// EXPECTs, so one bad record reports all its differing fields at once. A field added to both
// records needs a line here, or the comparison silently ignores it.
void ExpectSameRecord(const StatusRecord& r, const bbk_status_t& c) {
  EXPECT_EQ(c.time.year, r.time.wYear);
  EXPECT_EQ(c.time.month, r.time.wMonth);
  EXPECT_EQ(c.time.day, r.time.wDay);
  EXPECT_EQ(c.time.hour, r.time.wHour);
  EXPECT_EQ(c.time.minute, r.time.wMinute);
  EXPECT_EQ(c.time.second, r.time.wSecond);
  EXPECT_EQ(c.time.millisecond, r.time.wMilliseconds);
  EXPECT_EQ(c.position_valid, r.gpsValid);
  // Copies: the packed record's doubles are not aligned for a reference.
  EXPECT_EQ(c.longitude_deg, double{r.gps0});
  EXPECT_EQ(c.latitude_deg, double{r.gps1});
  EXPECT_EQ(c.speed_kmh, r.speed);
  EXPECT_EQ(c.course_deg, r.direction);
  EXPECT_EQ(c.cspeed_valid, r.cspeedValid);
  EXPECT_EQ(c.cspeed_from_bus, r.cspeedType);
  EXPECT_EQ(c.cspeed_kmh, r.cspeed);
  EXPECT_EQ(c.voltage_valid, r.voltageValid);
  EXPECT_EQ(c.voltage_v, r.voltage);
  EXPECT_EQ(c.temperature_inside_valid, r.tempInValid);
  EXPECT_EQ(c.temperature_inside_c, r.tempIn);
  EXPECT_EQ(c.temperature_outside_valid, r.tempOutValid);
  EXPECT_EQ(c.temperature_outside_c, r.tempOut);
  EXPECT_EQ(c.gsensor_valid, r.gsensorValid);
  EXPECT_EQ(c.gsensor_x_g, r.gx);
  EXPECT_EQ(c.gsensor_y_g, r.gy);
  EXPECT_EQ(c.gsensor_z_g, r.gz);
  EXPECT_EQ(c.inputs_valid, r.inputsValid);
  // Both records carry nine inputs, and each has a name, a level and an alarm level under the same
  // index. The names are compared as C strings, so bytes after the terminator do not count.
  for (int i = 0; i < 9; ++i) {
    EXPECT_STREQ(c.input_names[i], r.inputNames[i]);
    EXPECT_EQ(c.input_level[i], r.inputLevel[i]);
    EXPECT_EQ(c.input_alarm_level[i], r.inputAlarmLevel[i]);
  }
  EXPECT_EQ(c.alarm_bits, r.alarmBits);
  EXPECT_EQ(c.bus_valid, r.canValid);
  EXPECT_EQ(c.bus_unit_speed, r.canUnitSpeed);
  EXPECT_EQ(c.bus_tacho_link, r.canTachoLink);
  EXPECT_EQ(c.bus_brake, r.canBrake);
  EXPECT_EQ(c.bus_headlight, r.canHeadlight);
  EXPECT_EQ(c.bus_signal_left, r.canSignalLeft);
  EXPECT_EQ(c.bus_signal_right, r.canSignalRight);
  // The legacy record packs two values into canKey, which the C record splits: the low seven bits
  // are the position and bit 7 says whether it is valid. A value of 0x83 gives position 3 and
  // valid 1.
  EXPECT_EQ(c.bus_key_position, r.canKey & 0x7F);
  EXPECT_EQ(c.bus_key_valid, r.canKey >> 7);
  EXPECT_EQ(c.bus_speed, r.canSpeed);
  EXPECT_EQ(c.bus_odometer_short, r.canOdometerShort);
  // The odometer is packed in the same way, with its valid flag in bit 31. A value of 0x80000064
  // gives 100 and valid 1, and without the mask the flag would read as a huge distance.
  EXPECT_EQ(c.bus_odometer, r.canOdometer & 0x7FFFFFFFu);
  EXPECT_EQ(c.bus_odometer_valid, r.canOdometer >> 31);
}

// Records compared whole, reserved bytes included.
bool SameRecords(const std::vector<bbk_status_t>& a, const std::vector<bbk_status_t>& b) {
  // Sizes go first, so memcmp never runs past the shorter vector, and the empty check keeps it
  // from receiving the null data() an empty vector may have. Comparing bytes is stricter than
  // comparing values: 0.0 and -0.0 differ here.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

// The files are written once for the suite and the tests only read them, so the tests can run in
// any order. A test that needs altered bytes changes a copy in memory and leaves the shared file
// as it is.
class CApiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // This must come first, because OneStream, TwoStreams and Camera all go through dir_ to build
    // their paths.
    dir_ = new ScratchDir();
    const RecorderDay day = RecorderDay::Make(kPlan);
    ASSERT_TRUE(day.WriteStatus(OneStream()));
    ASSERT_TRUE(day.WriteFull(TwoStreams()));
    ASSERT_TRUE(day.WriteCamera(Camera()));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string OneStream() { return dir_->File("status.bbk"); }
  static std::string TwoStreams() { return dir_->File("full.bbk"); }
  static std::string Camera() { return dir_->File("camera.bbk"); }
  static std::string Scratch(const char* name) { return dir_->File(name); }

  // Static because the suite-level setup and teardown are static functions that run outside any
  // test object. It is valid only between those two calls.
  static ScratchDir* dir_;
};
ScratchDir* CApiTest::dir_ = nullptr;

TEST_F(CApiTest, CursorGivesTheLegacyRecords) {
  struct Case {
    const char* name;
    // Each range is a start and an end, in the units the legacy TimeRange uses, and is copied
    // unchanged into the C struct. The expected records come from the legacy read and are not
    // listed here, so even the reversed and out-of-order cases only ask that both readers agree.
    std::vector<TimeRange> ranges;
    // Separates a null range pointer from an empty list for the legacy call. The C options express
    // both as a count of 0, so the test also requires the legacy reader to treat the two alike.
    bool pass_ranges;
  };
  const std::vector<Case> cases = {
      {"no ranges", {}, false},
      {"empty range list", {}, true},
      {"one range", {{1000, 1500}}, true},
      {"two ranges, out of order", {{3000, 3030}, {100, 200}}, true},
      {"one second", {{1003, 1003}}, true},
      {"nothing admitted", {{1001, 1002}}, true},
      {"reversed range", {{1500, 1000}}, true},
  };
  for (const std::string& path : {OneStream(), TwoStreams()}) {
    FilePtr file = OpenPath(path);
    for (const Case& c : cases) {
      SCOPED_TRACE(path + ": " + c.name);
      const std::vector<StatusRecord> legacy =
          ReadLegacy(path, c.pass_ranges ? &c.ranges : nullptr);
      std::vector<bbk_time_range_t> ranges;
      for (const TimeRange& r : c.ranges) ranges.push_back({r.start, r.end});
      bbk_read_options_t options = BBK_READ_OPTIONS_INIT;
      // The options hold a bare pointer into the vector, so the vector has to be complete before
      // this line and stay alive until ReadAll returns. A later push_back could move its storage
      // and leave the pointer dangling.
      options.time_ranges = ranges.data();
      options.time_range_count = ranges.size();
      // Starts as BBK_OK, a code that never ends a read, so a cursor that failed to open cannot
      // pass the check for BBK_DONE.
      int end = BBK_OK;
      const std::vector<bbk_status_t> records = ReadAll(file.get(), &options, &end);
      EXPECT_EQ(end, BBK_DONE);
      // Fatal on a mismatch, since the loop below indexes both vectors by the legacy count.
      ASSERT_EQ(records.size(), legacy.size());
      for (size_t i = 0; i < legacy.size(); ++i) ExpectSameRecord(legacy[i], records[i]);
    }
  }
  // Pins the absolute count, 7200 / 3 = 2400 records, because two readers that lose the same
  // records would still agree with each other.
  EXPECT_EQ(ReadLegacy(OneStream(), nullptr).size(), kPlan.seconds / kPlan.sample_every);
}

TEST_F(CApiTest, PathAndImagesAgree) {
  const std::vector<uint8_t> bytes = bbkconv_test::ReadFileBytes(TwoStreams());
  FilePtr by_path = OpenPath(TwoStreams());
  const std::vector<bbk_status_t> expected = ReadAll(by_path.get(), nullptr);
  // Without this, two empty reads would compare equal below and the test would prove nothing.
  ASSERT_FALSE(expected.empty());
  for (const int mode : {BBK_IMAGE_BORROW, BBK_IMAGE_COPY}) {
    SCOPED_TRACE(mode);
    // A copied image must not need the host's bytes after opening.
    std::vector<uint8_t> image = bytes;
    bbk_file_t* raw = nullptr;
    ASSERT_EQ(bbk_file_open_image(image.data(), image.size(), mode, &raw, nullptr), BBK_OK);
    FilePtr file(raw);
    // Swapping with an empty vector releases the storage, where clear() would keep it allocated
    // and could hide a read through the old pointer. The borrowed image has to stay: it is
    // declared before file, so it is destroyed after the file is closed.
    if (mode == BBK_IMAGE_COPY) std::vector<uint8_t>().swap(image);
    EXPECT_TRUE(SameRecords(ReadAll(file.get(), nullptr), expected));
    bbk_header_t a, b;
    ASSERT_EQ(bbk_file_header(file.get(), &a, nullptr), BBK_OK);
    ASSERT_EQ(bbk_file_header(by_path.get(), &b, nullptr), BBK_OK);
    EXPECT_STREQ(a.terminal_id, b.terminal_id);
    EXPECT_EQ(a.stream_count, b.stream_count);
  }
}

TEST_F(CApiTest, HeaderAndDirectoryMatchWhatWasWritten) {
  struct Case {
    std::string path;
    std::vector<int32_t> kinds;
    int64_t first_offset;
  };
  const Case cases[] = {
      {OneStream(), {BBK_STREAM_STATUS}, kOneStreamOffset},
      {TwoStreams(), {BBK_STREAM_STATUS, BBK_STREAM_PERSONNEL}, kTwoStreamOffset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FilePtr file = OpenPath(c.path);
    bbk_header_t header;
    ASSERT_EQ(bbk_file_header(file.get(), &header, nullptr), BBK_OK);
    EXPECT_STREQ(header.format_version, "1.0.2");
    EXPECT_STREQ(header.date, RecorderDay::kDate);
    EXPECT_STREQ(header.terminal_id, RecorderDay::kRecorderId);
    EXPECT_STREQ(header.device_cmp, "fleet");
    EXPECT_STREQ(header.device_dbv, "");
    EXPECT_STREQ(header.input_names[0], "in0");
    EXPECT_STREQ(header.input_names[8], "in8");
    // Fatal because the loop uses stream_count to index c.kinds.
    ASSERT_EQ(header.stream_count, static_cast<int32_t>(c.kinds.size()));
    // Walks the directory as a running sum: each stream must start where the previous one ended.
    // After the last stream the sum has to equal the file's size, which rules out both gaps
    // between streams and bytes left over at the end.
    int64_t offset = c.first_offset;
    for (int32_t i = 0; i < header.stream_count; ++i) {
      bbk_stream_info_t info;
      ASSERT_EQ(bbk_file_stream_info(file.get(), i, &info, nullptr), BBK_OK);
      EXPECT_EQ(info.kind, c.kinds[i]);
      EXPECT_EQ(info.storage_type, BBK_STORAGE_GZIP_BSON);
      EXPECT_STREQ(info.camera_id, "");
      EXPECT_EQ(info.file_offset, offset) << "streams lie back to back after the separator";
      offset += info.stored_size;
    }
    EXPECT_EQ(static_cast<size_t>(offset), bbkconv_test::ReadFileBytes(c.path).size());
  }
  // A camera file is checked apart from the table, since it is the one whose stream carries a
  // camera id. The recorder streams above must report an empty one.
  FilePtr camera = OpenPath(Camera());
  bbk_stream_info_t info;
  ASSERT_EQ(bbk_file_stream_info(camera.get(), 0, &info, nullptr), BBK_OK);
  EXPECT_EQ(info.kind, BBK_STREAM_CAMERA);
  EXPECT_STREQ(info.camera_id, RecorderDay::kCameraId);
}

TEST_F(CApiTest, StreamBytesAreTheGunzippedMembers) {
  const std::vector<uint8_t> bytes = bbkconv_test::ReadFileBytes(TwoStreams());
  FilePtr file = OpenPath(TwoStreams());
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    bbk_stream_info_t info;
    ASSERT_EQ(bbk_file_stream_info(file.get(), i, &info, nullptr), BBK_OK);
    uint8_t* decoded = nullptr;
    size_t size = 0;
    ASSERT_EQ(bbk_file_read_stream(file.get(), i, &decoded, &size, nullptr), BBK_OK);
    // The buffer comes from the library and has to go back through bbk_free. Handing it to a
    // unique_ptr at once frees it even when a later check fails.
    std::unique_ptr<uint8_t, void (*)(void*)> owned(decoded, bbk_free);
    // Decodes the stored slice separately, using only the offset and size the directory reports. A
    // wrong directory entry therefore fails here as surely as a wrong decoder.
    const std::vector<uint8_t> expected = bbkconv_test::Gunzip(
        bytes.data() + info.file_offset, static_cast<size_t>(info.stored_size));
    EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + size), expected);
    EXPECT_EQ(static_cast<int64_t>(size), info.decoded_size);
    // Reads one byte past the reported size on purpose: the terminator is part of the buffer but
    // is not counted in size.
    EXPECT_EQ(decoded[size], 0) << "a NUL follows the bytes";
  }
}

// Opens image (or path when image is empty) and opens a status cursor on it,
// returning the first failure with its error.
int OpenAndRead(const std::string& path, const std::vector<uint8_t>* image, bbk_error_t* error) {
  bbk_file_t* raw = nullptr;
  // The choice depends on the pointer being null, not on the image having no bytes. Borrowing is
  // enough, because the caller's vector outlives the file opened here.
  const int opened = image != nullptr ? bbk_file_open_image(image->data(), image->size(),
                                                            BBK_IMAGE_BORROW, &raw, error)
                                      : bbk_file_open(path.c_str(), &raw, error);
  if (opened != BBK_OK) return opened;
  FilePtr file(raw);
  bbk_status_cursor_t* cursor = nullptr;
  // Opening the cursor is a separate step because some failures appear only here. A camera file
  // and a file with a damaged member both open without error, and it is the search for a status
  // stream, or its decoding, that fails.
  const int code = bbk_status_cursor_open(file.get(), nullptr, &cursor, error);
  // After a failed open the cursor is still null, and closing null is allowed. This runs before
  // file goes out of scope, so the cursor is closed first.
  bbk_status_cursor_close(cursor);
  return code;
}

TEST_F(CApiTest, ReportsFailuresWithReasons) {
  const std::vector<uint8_t> good = bbkconv_test::ReadFileBytes(OneStream());
  std::vector<uint8_t> truncated(good.begin(), good.end() - 100);
  std::vector<uint8_t> flipped = good;
  // Inside the first deflate block, where zlib finds the damage.
  const size_t flip_at = kOneStreamOffset + 20;
  // XOR with 0xFF inverts all eight bits, so the byte is certain to change whatever it held. The
  // position is 481 + 20 = 501.
  flipped[flip_at] ^= 0xFF;
  const std::string text = "not a black-box file\n";
  const std::vector<uint8_t> no_nul(text.begin(), text.end());
  std::vector<uint8_t> not_json = no_nul;
  // The NUL ends the header, so parsing gets beyond the check that no_nul fails and reaches the
  // text itself. The byte after it leaves something behind the header.
  not_json.push_back(0);
  not_json.push_back(1);

  struct Case {
    const char* name;
    std::string path;
    const std::vector<uint8_t>* image;
    int code;
    // An index of -1 marks a failure that belongs to no particular stream, and the loop then
    // expects a file offset of -1 too.
    int32_t stream_index;
    const char* message_part;
  };
  const Case cases[] = {
      {"missing file", Scratch("missing.bbk"), nullptr, BBK_EIO, -1, "missing.bbk"},
      {"directory", Scratch(""), nullptr, BBK_EIO, -1, "Is a directory"},
      {"truncated", "", &truncated, BBK_EFORMAT, -1, "truncated"},
      {"no header end", "", &no_nul, BBK_EFORMAT, -1, "no NUL byte"},
      {"header not JSON", "", &not_json, BBK_EFORMAT, -1, "not a black-box file"},
      {"flipped byte in the gzip member", "", &flipped, BBK_ECORRUPT, 0, "cannot be decoded"},
      {"camera file", Camera(), nullptr, BBK_ENOTFOUND, -1, "no status stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bbk_error_t error;
    EXPECT_EQ(OpenAndRead(c.path, c.image, &error), c.code);
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.stream_index, c.stream_index);
    EXPECT_NE(std::strstr(error.message, c.message_part), nullptr) << error.message;
    if (c.stream_index >= 0) {
      // The offset counts from the start of the file, not of the member. It must lie between the
      // member's first byte, 481, and the damaged byte, 501, but the exact place is left open.
      EXPECT_GE(error.file_offset, kOneStreamOffset);
      EXPECT_LE(error.file_offset, static_cast<int64_t>(flip_at));
    } else {
      EXPECT_EQ(error.file_offset, -1);
    }
  }
  bbk_file_t* raw = nullptr;
  // Damage inside a member does not stop the file from opening. It is reported only when that
  // stream is read, so the header and directory stay available.
  ASSERT_EQ(bbk_file_open_image(flipped.data(), flipped.size(), BBK_IMAGE_COPY, &raw, nullptr),
            BBK_OK);
  FilePtr file(raw);
  uint8_t* decoded = nullptr;
  size_t size = 0;
  bbk_error_t error;
  EXPECT_EQ(bbk_file_read_stream(file.get(), 0, &decoded, &size, &error), BBK_ECORRUPT);
  EXPECT_EQ(error.stream_index, 0);
  EXPECT_EQ(decoded, nullptr) << "out pointers are written only on success";
  // A one-stream file has only index 0, so index 1 is a bad argument and not a damaged file.
  EXPECT_EQ(bbk_file_read_stream(file.get(), 1, &decoded, &size, &error), BBK_EINVAL);
}

TEST_F(CApiTest, RefusesNullArguments) {
  FilePtr file = OpenPath(OneStream());
  bbk_status_cursor_t* raw = nullptr;
  // A working file and cursor are needed so that each call below has exactly one bad argument, and
  // BBK_EINVAL can have no other cause.
  ASSERT_EQ(bbk_status_cursor_open(file.get(), nullptr, &raw, nullptr), BBK_OK);
  CursorPtr cursor(raw);
  bbk_file_t* out_file = nullptr;
  bbk_status_cursor_t* out_cursor = nullptr;
  bbk_header_t header;
  bbk_stream_info_t info;
  bbk_status_t record;
  uint8_t* bytes = nullptr;
  size_t size = 0;
  const uint8_t image[1] = {0};
  bbk_read_options_t bad_size = BBK_READ_OPTIONS_INIT;
  // One byte short of the real size, to show that struct_size is checked and not ignored.
  bad_size.struct_size = sizeof(bad_size) - 1;
  bbk_read_options_t no_ranges = BBK_READ_OPTIONS_INIT;
  // Claims one range without supplying an array, which must be refused before anything reads
  // through the pointer.
  no_ranges.time_range_count = 1;

  struct Case {
    const char* name;
    std::function<int(bbk_error_t*)> call;
  };
  const Case cases[] = {
      {"open path", [&](bbk_error_t* e) { return bbk_file_open(nullptr, &out_file, e); }},
      {"open out", [&](bbk_error_t* e) { return bbk_file_open(OneStream().c_str(), nullptr, e); }},
      {"image bytes",
       [&](bbk_error_t* e) { return bbk_file_open_image(nullptr, 1, 0, &out_file, e); }},
      {"image size 0",
       [&](bbk_error_t* e) { return bbk_file_open_image(image, 0, 0, &out_file, e); }},
      {"image mode",
       [&](bbk_error_t* e) { return bbk_file_open_image(image, 1, 7, &out_file, e); }},
      {"header file", [&](bbk_error_t* e) { return bbk_file_header(nullptr, &header, e); }},
      {"header out", [&](bbk_error_t* e) { return bbk_file_header(file.get(), nullptr, e); }},
      {"info out", [&](bbk_error_t* e) { return bbk_file_stream_info(file.get(), 0, nullptr, e); }},
      {"info index",
       [&](bbk_error_t* e) { return bbk_file_stream_info(file.get(), -1, &info, e); }},
      {"stream size",
       [&](bbk_error_t* e) { return bbk_file_read_stream(file.get(), 0, &bytes, nullptr, e); }},
      {"stream bytes",
       [&](bbk_error_t* e) { return bbk_file_read_stream(file.get(), 0, nullptr, &size, e); }},
      {"cursor file",
       [&](bbk_error_t* e) { return bbk_status_cursor_open(nullptr, nullptr, &out_cursor, e); }},
      {"cursor out",
       [&](bbk_error_t* e) { return bbk_status_cursor_open(file.get(), nullptr, nullptr, e); }},
      {"options size",
       [&](bbk_error_t* e) {
         return bbk_status_cursor_open(file.get(), &bad_size, &out_cursor, e);
       }},
      {"options ranges",
       [&](bbk_error_t* e) {
         return bbk_status_cursor_open(file.get(), &no_ranges, &out_cursor, e);
       }},
      {"next cursor", [&](bbk_error_t* e) { return bbk_status_cursor_next(nullptr, &record, e); }},
      {"next out",
       [&](bbk_error_t* e) { return bbk_status_cursor_next(cursor.get(), nullptr, e); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bbk_error_t error;
    // Every case runs twice, once with an error struct and once with null. The code must be the
    // same, so a caller may pass null when the reason does not matter.
    EXPECT_EQ(c.call(&error), BBK_EINVAL);
    EXPECT_EQ(error.code, BBK_EINVAL);
    EXPECT_STRNE(error.message, "");
    EXPECT_EQ(c.call(nullptr), BBK_EINVAL) << "the error is optional";
  }
  // No refused call may have written to its out pointer, so both still hold the null they started
  // with.
  EXPECT_EQ(out_file, nullptr);
  EXPECT_EQ(out_cursor, nullptr);
  bbk_file_close(nullptr);
  bbk_status_cursor_close(nullptr);
  bbk_free(nullptr);
}

TEST_F(CApiTest, StopFlagEndsTheCursor) {
  FilePtr file = OpenPath(OneStream());
  for (const size_t stop_after : {size_t{0}, size_t{5}}) {
    SCOPED_TRACE(stop_after);
    // Declared before the cursor, so it outlives the cursor that was given its address.
    volatile uint8_t stop = 0;
    bbk_read_options_t options = BBK_READ_OPTIONS_INIT;
    options.stop_flag = &stop;
    bbk_status_cursor_t* raw = nullptr;
    ASSERT_EQ(bbk_status_cursor_open(file.get(), &options, &raw, nullptr), BBK_OK);
    CursorPtr cursor(raw);
    bbk_status_t record;
    // Zero steps covers a stop before the first record, five covers a stop partway through. Either
    // way records keep coming while the flag is 0.
    for (size_t i = 0; i < stop_after; ++i) {
      ASSERT_EQ(bbk_status_cursor_next(cursor.get(), &record, nullptr), BBK_OK);
    }
    stop = 1;
    EXPECT_EQ(bbk_status_cursor_next(cursor.get(), &record, nullptr), BBK_STOPPED);
    // Clearing the flag must not revive the cursor: once stopped, it stays stopped, and reading on
    // takes a new cursor.
    stop = 0;
    EXPECT_EQ(bbk_status_cursor_next(cursor.get(), &record, nullptr), BBK_STOPPED);
  }
}

TEST_F(CApiTest, ProgressReachesTheEnd) {
  std::vector<double> fractions;
  bbk_read_options_t options = BBK_READ_OPTIONS_INIT;
  // The lambda captures nothing, since only then does it convert to the plain function pointer the
  // C struct holds. The vector reaches it through progress_user.
  options.progress = [](double fraction, void* user) {
    static_cast<std::vector<double>*>(user)->push_back(fraction);
  };
  options.progress_user = &fractions;
  const bbk_time_range_t late = {3000, 3100};  // the documents before it count too
  options.time_ranges = &late;
  options.time_range_count = 1;
  FilePtr file = OpenPath(OneStream());
  const std::vector<bbk_status_t> records = ReadAll(file.get(), &options);
  ASSERT_FALSE(records.empty());
  // 7200 / 3 + 1 = 2401 calls, although the range admits only a small part of the day. Progress
  // follows the documents passed over, not the records handed out.
  ASSERT_EQ(fractions.size(), kPlan.seconds / kPlan.sample_every + 1);
  for (size_t i = 1; i < fractions.size(); ++i) EXPECT_LE(fractions[i - 1], fractions[i]);
  EXPECT_GT(fractions.front(), 0.0);
  // Compared exactly, so the last call must report 1.0 itself and not a sum that rounds close to
  // it.
  EXPECT_EQ(fractions.back(), 1.0);
}

TEST_F(CApiTest, ThreadsShareOneFile) {
  FilePtr file = OpenPath(TwoStreams());
  const std::vector<bbk_status_t> expected = ReadAll(file.get(), nullptr);
  // Sized before any thread starts, because each thread holds a reference to its own element and
  // growing the vector would move them. Each thread opens its own cursor, so only the file is
  // shared.
  std::vector<std::vector<bbk_status_t>> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    threads.emplace_back([&file, &result] { result = ReadAll(file.get(), nullptr); });
  }
  // All threads are joined before the results are read and before file is closed.
  for (std::thread& t : threads) t.join();
  for (const auto& result : results) EXPECT_TRUE(SameRecords(result, expected));
}

TEST(CApiVersion, MatchesTheHeader) {
  // The left side comes from the loaded library and the right side from the header this test was
  // compiled with, so a mismatch means the two do not belong together.
  EXPECT_EQ(bbk_version_number(), static_cast<uint32_t>(BBK_VERSION_NUMBER));
  const std::string text = std::to_string(BBK_VERSION_MAJOR) + "." +
                           std::to_string(BBK_VERSION_MINOR) + "." +
                           std::to_string(BBK_VERSION_PATCH);
  EXPECT_EQ(bbk_version_string(), text);
}

TEST(CApiTime, SecondsSince1970AsUtc) {
  struct Case {
    bbk_time_t time;
    int64_t seconds;
  };
  // The table covers the epoch, the second before it, which gives an ordinary -1, and leap days.
  // 2000-03-01 is 10957 days to the start of 2000 plus 31 + 29, so 11017 * 86400 = 951868800. The
  // 999 milliseconds in the 2024 row are dropped and not rounded up. Months 0 and 13 are refused.
  const Case cases[] = {
      {{1970, 1, 1, 0, 0, 0, 0, 0}, 0},
      {{1969, 12, 31, 23, 59, 59, 0, 0}, -1},
      {{2000, 3, 1, 0, 0, 0, 0, 0}, 951868800},
      {{2024, 2, 29, 12, 0, 0, 999, 0}, 1709208000},
      {{2026, 12, 22, 8, 30, 15, 0, 0}, 1797928215},
      {{2026, 0, 22, 0, 0, 0, 0, 0}, BBK_TIME_INVALID},
      {{2026, 13, 22, 0, 0, 0, 0, 0}, BBK_TIME_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(bbk_time_to_seconds(&c.time), c.seconds);
  }
  EXPECT_EQ(bbk_time_to_seconds(nullptr), BBK_TIME_INVALID);
}

}  // namespace
