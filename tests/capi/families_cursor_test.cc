// The cursor of several families (bbk_cursor_open_families and
// bbk_cursor_next_record) against one cursor per family, through the shared
// library: the same records of each family in the same order, with and
// without time ranges, and the sets it refuses.
#include <bbkconv/bbk.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::RecorderDay;
using bbkconv_test::ScratchDir;

// Three hours, a sample every five seconds, a bus sample a minute.
constexpr RecorderDay::Plan kPlan{10800, 5, 0, 60, 24, 4};

// unique_ptr skips its deleter for a null pointer, so a failed open needs no case of its own. The
// tests declare the file before its cursors, so the cursors are closed first.
struct FileCloser {
  void operator()(bbk_file_t* f) const { bbk_file_close(f); }
};
struct CursorCloser {
  void operator()(bbk_cursor_t* c) const { bbk_cursor_close(c); }
};
using FilePtr = std::unique_ptr<bbk_file_t, FileCloser>;
using CursorPtr = std::unique_ptr<bbk_cursor_t, CursorCloser>;

// Each family's records as bytes, in the order handed out.
using RecordsByFamily = std::map<int, std::vector<std::string>>;

// Gives the size of the struct that holds a record of this family, so that only its bytes are
// compared. The default serves the camera event families; a new family with another struct needs
// its own case, or its records would be copied with the wrong length.
size_t RecordSize(int family) {
  switch (family) {
    case BBK_RECORDS_STATUS: return sizeof(bbk_status_t);
    case BBK_RECORDS_ALARM:
    case BBK_RECORDS_CAMERA_ALARM: return sizeof(bbk_alarm_t);
    case BBK_RECORDS_TRANSIT_BUS: return sizeof(bbk_transit_bus_t);
    case BBK_RECORDS_CAR_BUS: return sizeof(bbk_car_bus_t);
    case BBK_RECORDS_OBD: return sizeof(bbk_obd_t);
    case BBK_RECORDS_PERSONNEL: return sizeof(bbk_personnel_t);
    case BBK_RECORDS_CAMERA_STATUS: return sizeof(bbk_camera_status_t);
    default: return sizeof(bbk_camera_event_t);
  }
}

// Reads cursor to its end with bbk_cursor_next_record; *order gets the
// families in the order handed out.
RecordsByFamily ReadRecords(bbk_cursor_t* cursor, std::vector<int>* order = nullptr) {
  RecordsByFamily records;
  bbk_record_t record;
  bbk_error_t error;
  int code;
  for (;;) {
    // The records are later compared as raw bytes, padding included. Zeroing before each call
    // keeps bytes the call does not write from carrying over from the record before, which differs
    // between a mixed and a single-family cursor.
    std::memset(&record, 0, sizeof(record));
    if ((code = bbk_cursor_next_record(cursor, &record, &error)) != BBK_OK) break;
    // The explicit length keeps zero bytes inside the record. A family gets its key only with its
    // first record, so one without records is absent from the map.
    records[record.family].emplace_back(reinterpret_cast<const char*>(&record.as),
                                        RecordSize(record.family));
    if (order != nullptr) order->push_back(record.family);
  }
  // The loop ends on any code but BBK_OK; only here is the regular end told from an error or a
  // stop.
  EXPECT_EQ(code, BBK_DONE) << error.message;
  return records;
}

CursorPtr Open(const bbk_file_t* file, unsigned families, const char* camera,
               const bbk_read_options_t* options) {
  // A refused open is recorded as a failure but does not end the test; the result is then null, as
  // the library leaves the out pointer unwritten on refusal.
  bbk_cursor_t* cursor = nullptr;
  bbk_error_t error;
  EXPECT_EQ(bbk_cursor_open_families(file, families, camera, options, &cursor, &error), BBK_OK)
      << error.message;
  return CursorPtr(cursor);
}

// One cursor per family of set, each read alone.
RecordsByFamily ReadFamilyByFamily(const bbk_file_t* file, unsigned set, const char* camera,
                                   const bbk_read_options_t* options) {
  RecordsByFamily records;
  // Counts on the family numbers being consecutive between these two; a family numbered outside
  // them would never be read here.
  for (int family = BBK_RECORDS_STATUS; family <= BBK_RECORDS_STATUS_CAMERA_EVENT; ++family) {
    if ((set & BBK_FAMILY_BIT(family)) == 0) continue;
    bbk_cursor_t* raw = nullptr;
    // A family that cannot be opened is reported and left out of the result, so the others are
    // still read.
    if (bbk_cursor_open(file, family, camera, options, &raw, nullptr) != BBK_OK) {
      ADD_FAILURE() << "family " << family;
      continue;
    }
    CursorPtr cursor(raw);
    RecordsByFamily one = ReadRecords(cursor.get());
    // Indexing creates an empty list where the cursor gave nothing, so every family opened here
    // has a key, unlike in the result of ReadRecords.
    records[family] = one[family];
  }
  return records;
}

// The tests only read the two files, so these are written once for the whole suite and shared
// through dir_.
class FamiliesCursorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir();
    const RecorderDay day = RecorderDay::Make(kPlan);
    ASSERT_TRUE(day.WriteFull(dir_->File("full.bbk")));
    ASSERT_TRUE(day.WriteCamera(dir_->File("camera.bbk")));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static FilePtr OpenFile(const char* name) {
    bbk_file_t* file = nullptr;
    bbk_error_t error;
    EXPECT_EQ(bbk_file_open(dir_->File(name).c_str(), &file, &error), BBK_OK) << error.message;
    return FilePtr(file);
  }

  // Owned by the suite: set before the first test and deleted after the last one, so OpenFile
  // works only in between.
  static ScratchDir* dir_;
};
ScratchDir* FamiliesCursorTest::dir_ = nullptr;

// Runs each of the four sets under each of the three filters, twelve comparisons in all. Order is
// checked within a family only; how the families interleave is left to the next test.
TEST_F(FamiliesCursorTest, EachFamilyAsItsOwnCursorGivesIt) {
  struct Case {
    const char* file;
    unsigned families;
    const char* camera;
  };
  const Case cases[] = {
      {"full.bbk", BBK_STATUS_STREAM_FAMILIES, nullptr},
      {"full.bbk",
       BBK_FAMILY_BIT(BBK_RECORDS_ALARM) | BBK_FAMILY_BIT(BBK_RECORDS_OBD) |
           BBK_FAMILY_BIT(BBK_RECORDS_STATUS_CAMERA_EVENT),
       nullptr},
      {"full.bbk", BBK_FAMILY_BIT(BBK_RECORDS_PERSONNEL), nullptr},
      {"camera.bbk", BBK_CAMERA_STREAM_FAMILIES, RecorderDay::kCameraId},
  };
  // The second filter names its later range first, and the third, 10000 to 12000, ends beyond the
  // plan's 10800 seconds.
  const std::vector<std::vector<bbk_time_range_t>> filters = {
      {}, {{3000, 3630}, {100, 200}}, {{10000, 12000}}};
  for (const Case& c : cases) {
    FilePtr file = OpenFile(c.file);
    for (const std::vector<bbk_time_range_t>& ranges : filters) {
      SCOPED_TRACE(std::string(c.file) + ", families " + std::to_string(c.families) + ", " +
                   std::to_string(ranges.size()) + " ranges");
      bbk_read_options_t options = BBK_READ_OPTIONS_INIT;
      // The options point into ranges, which outlives the cursors opened with them. For the empty
      // filter the count of 0 means no restriction.
      options.time_ranges = ranges.data();
      options.time_range_count = ranges.size();
      CursorPtr cursor = Open(file.get(), c.families, c.camera, &options);
      ASSERT_NE(cursor, nullptr);
      const RecordsByFamily together = ReadRecords(cursor.get());
      const RecordsByFamily apart = ReadFamilyByFamily(file.get(), c.families, c.camera, &options);
      for (const auto& family : apart) {
        const auto found = together.find(family.first);
        // A family without records has no key in together, which counts as zero. The content is
        // looked at only for a nonzero count, since found may be the end iterator otherwise.
        const size_t count = found == together.end() ? 0 : found->second.size();
        ASSERT_EQ(count, family.second.size()) << "family " << family.first;
        if (count != 0) {
          // A plain comparison, because EXPECT_EQ would print the raw record bytes on a mismatch.
          EXPECT_TRUE(found->second == family.second) << "family " << family.first;
        }
      }
      // Less or equal, since apart also has keys for empty families: the transit records, missing
      // beside car records, leave a key in apart and none in together.
      EXPECT_LE(together.size(), apart.size()) << "only the families asked for";
      // With car records the writer drops the transit ones.
      if (ranges.empty()) {
        // Checked without ranges only, as a range may rightly admit nothing. It keeps two empty
        // results from passing as agreement.
        for (const auto& family : apart) {
          if (family.first == BBK_RECORDS_TRANSIT_BUS) continue;
          EXPECT_FALSE(family.second.empty()) << "the fixture holds family " << family.first;
        }
      }
    }
  }
}

// Within one document the samples come before the records derived from them.
TEST_F(FamiliesCursorTest, ADocumentsSampleComesFirst) {
  FilePtr file = OpenFile("full.bbk");
  CursorPtr cursor = Open(file.get(), BBK_STATUS_STREAM_FAMILIES, nullptr, nullptr);
  std::vector<int> order;
  ReadRecords(cursor.get(), &order);
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), BBK_RECORDS_STATUS);
  // A cursor of several families reports 0, which is no family's number.
  EXPECT_EQ(bbk_cursor_family(cursor.get()), 0);
}

TEST_F(FamiliesCursorTest, RefusesSetsOutsideOneStream) {
  FilePtr file = OpenFile("full.bbk");
  struct Refusal {
    const char* name;
    unsigned families;
    const char* camera;
  };
  // Each set breaks one rule: it is empty, spans two streams, holds a bit that is no family, or
  // comes with a camera id where none belongs or without one where it is needed.
  const Refusal refusals[] = {
      {"no family", 0, nullptr},
      {"status and personnel",
       BBK_FAMILY_BIT(BBK_RECORDS_STATUS) | BBK_FAMILY_BIT(BBK_RECORDS_PERSONNEL), nullptr},
      {"status and a camera's",
       BBK_FAMILY_BIT(BBK_RECORDS_STATUS) | BBK_FAMILY_BIT(BBK_RECORDS_CAMERA_STATUS),
       RecorderDay::kCameraId},
      {"an unknown family", BBK_FAMILY_BIT(BBK_RECORDS_STATUS) | BBK_FAMILY_BIT(11), nullptr},
      {"family 0", BBK_FAMILY_BIT(0), nullptr},
      {"a camera id for the status stream", BBK_STATUS_STREAM_FAMILIES, "CAM07"},
      {"no camera id for a camera's", BBK_CAMERA_STREAM_FAMILIES, nullptr},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // Reset to null for every case, so that the check below shows the refused call left it alone.
    bbk_cursor_t* cursor = nullptr;
    bbk_error_t error;
    EXPECT_EQ(bbk_cursor_open_families(file.get(), r.families, r.camera, nullptr, &cursor, &error),
              BBK_EINVAL);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_NE(error.message[0], '\0');
  }
  CursorPtr several = Open(file.get(), BBK_STATUS_STREAM_FAMILIES, nullptr, nullptr);
  bbk_status_t status;
  // Refused although the status family is in the set: the typed functions want a cursor opened for
  // their family alone.
  EXPECT_EQ(bbk_cursor_next_status(several.get(), &status, nullptr), BBK_EINVAL)
      << "a typed function does not serve a cursor of several families";
  EXPECT_EQ(bbk_cursor_next_record(nullptr, nullptr, nullptr), BBK_EINVAL);
}

}  // namespace
