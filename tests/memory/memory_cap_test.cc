// Short of memory, every writer and reader fails as a result: false (or its
// failure code) with the line that names the failure, never a signal, and a
// writer leaves the target it was given as it was. Each call runs as a host
// makes it, in a child process whose address space is capped a few MiB above
// what it holds (limited_call.h): the span's records, files and streams,
// built beforehand, are there; memory for a document, a vector or a text of
// their size is not.
#include <bbkconv/bbk.h>
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/memory/limited_call.h"
#include "tests/memory/recorder_span.h"
#include "tests/test_util.h"

namespace bbkconv_test {
namespace {

constexpr size_t kMiB = 1024 * 1024;
// Room for what a call needs whatever the input: zlib's state, a header,
// the small documents of single records. A day's document is 13 MiB and
// more, a day's status vector 36 MiB.
constexpr size_t kFixedRoom = 4 * kMiB;
constexpr size_t kSmallSpan = 120;  // seconds
constexpr size_t kDaySpan = 86400;
constexpr size_t kTwoDaySpan = 2 * kDaySpan;

const std::string kMemoryNotEnough = LogCapture::Line("Memory not enough!");
const std::string kMemoryAllowFailed = LogCapture::Line("Memory allow failed!");

// The file a call reads or copies whole, which the cap leaves room for.
enum class SpanFile { kNone, kStatus, kFull, kCamera };

size_t FileSize(const RecorderSpan& span, SpanFile file) {
  switch (file) {
    case SpanFile::kStatus: return span.status_image.size();
    case SpanFile::kFull: return span.full_file_size;
    case SpanFile::kCamera: return span.camera_image.size();
    case SpanFile::kNone: break;
  }
  return 0;
}

int64_t AsResult(bool result) { return result ? 1 : 0; }

struct WriterCase {
  const char* name;
  bool (*write)(RecorderSpan& span, const char* path);
};

const WriterCase kWriters[] = {
    {"ConvertBBKStructToBsonFile",
     [](RecorderSpan& s, const char* path) {
       return ConvertBBKStructToBsonFile(RecorderDay::kRecorderId, RecorderDay::kDate,
                                         &s.day.status, path, &s.day.info);
     }},
    {"ConvertBBKStructToBsonFileEx",
     [](RecorderSpan& s, const char* path) {
       return ConvertBBKStructToBsonFileEx(RecorderDay::kRecorderId, RecorderDay::kDate,
                                           &s.day.status, path, &s.day.people);
     }},
    {"ConvertBBKStructToBsonFileEx1",
     [](RecorderSpan& s, const char* path) {
       return ConvertBBKStructToBsonFileEx1(&s.day.info, RecorderDay::kDate, s.day.status.data(),
                                            static_cast<int32_t>(s.day.status.size()),
                                            s.day.people.data(),
                                            static_cast<int32_t>(s.day.people.size()), path);
     }},
    {"ConvertBBKStructToBsonFileEx2",
     [](RecorderSpan& s, const char* path) {
       return ConvertBBKStructToBsonFileEx2(
           &s.day.info, RecorderDay::kDate, s.day.status.data(),
           static_cast<uint32_t>(s.day.status.size()), s.day.people.data(),
           static_cast<int32_t>(s.day.people.size()), path,
           static_cast<int32_t>(s.day.alarms.size()), s.day.alarms.data());
     }},
    {"ConvertBBKStructToBsonFile_BWC",
     [](RecorderSpan& s, const char* path) {
       return ConvertBBKStructToBsonFile_BWC(&s.day.info, RecorderDay::kDate, &s.day.status, path,
                                             &s.day.people, &s.day.events, &s.day.alarms,
                                             &s.day.obd, nullptr, &s.day.car);
     }},
    {"ConvertBBKStructToBsonFile_Ex",
     [](RecorderSpan& s, const char* path) {
       return ConvertBBKStructToBsonFile_Ex(&s.day.info, RecorderDay::kDate, &s.day.status, path,
                                            &s.day.people, &s.day.alarms, nullptr, &s.day.car);
     }},
    {"ConvertBWCStructToBsonFile",
     [](RecorderSpan& s, const char* path) {
       return ConvertBWCStructToBsonFile(&s.day.camera_info, RecorderDay::kDate, &s.day.camera,
                                         path, &s.day.events, &s.day.alarms);
     }},
    {"SaveJsonBuffToBsonFile",
     [](RecorderSpan& s, const char* path) {
       return SaveJsonBuffToBsonFile(s.status_member.data(),
                                     static_cast<int32_t>(s.status_member.size()),
                                     RecorderDay::kRecorderId, RecorderDay::kDate,
                                     static_cast<uint32_t>(s.status_document.size()), 1, path);
     }},
    {"SaveJsonBuffToBsonFileEx",
     [](RecorderSpan& s, const char* path) {
       return SaveJsonBuffToBsonFileEx(reinterpret_cast<const uint8_t*>(s.day.people_json.c_str()),
                                       static_cast<int32_t>(s.day.people_json.size()), 0, 0, 0, 0,
                                       path, 1);
     }},
};
// SaveJsonFileBuffToBsonFile is not among them: it writes the host's bytes
// as they are and needs no memory that grows with them.

// The vectors a read fills, fresh for each call.
struct ReadTargets {
  std::vector<StatusRecord> status;
  std::vector<CompactStatusRecord> compact;
  std::vector<AlarmRecord> alarms;
  std::vector<ObdRecord> obd;
  std::vector<BwcEventRecord> events;
  std::vector<PinfoRecord> people;
  HeaderInfo info{};
  int32_t progress = 0;
  const uint8_t stop = 0;
};

struct ReaderCase {
  const char* name;
  SpanFile file;
  int64_t (*read)(const RecorderSpan& span);
  int64_t failed_result;    // when memory runs out
  int64_t small_result;     // for a small span under the same cap
  const std::string* line;  // the line that names the failure; null: the call logs nothing
};

const ReaderCase kReaders[] = {
    {"ConvertJsonBuffToBBkStruct", SpanFile::kNone,
     [](const RecorderSpan& s) {
       ReadTargets t;
       return AsResult(ConvertJsonBuffToBBkStruct(
           s.status_document.data(), static_cast<int32_t>(s.status_document.size()), &t.status,
           &t.progress, &t.stop, &t.info, &t.alarms, &t.obd, nullptr, nullptr));
     },
     0, 1, &kMemoryNotEnough},
    {"ConvertJsonFileBuffToBBkStruct", SpanFile::kStatus,
     [](const RecorderSpan& s) {
       ReadTargets t;
       return AsResult(ConvertJsonFileBuffToBBkStruct(
           s.status_image.data(), static_cast<int32_t>(s.status_image.size()), &t.status,
           &t.progress, &t.stop, &t.info, &t.alarms, &t.obd, nullptr, nullptr));
     },
     0, 1, &kMemoryAllowFailed},
    {"ConvertJsonFileToBBkStruct", SpanFile::kStatus,
     [](const RecorderSpan& s) {
       ReadTargets t;
       return AsResult(ConvertJsonFileToBBkStruct(s.status_path, &t.status, &t.progress, &t.stop,
                                                  &t.info, &t.alarms, &t.obd, nullptr, nullptr));
     },
     0, 1, &kMemoryAllowFailed},
    {"ConvertJsonFileToBBkStructEx", SpanFile::kFull,
     [](const RecorderSpan& s) {
       ReadTargets t;
       return AsResult(ConvertJsonFileToBBkStructEx(s.full_path.c_str(), &t.status, &t.progress,
                                                    &t.people, &t.stop, nullptr, &t.info, &t.alarms,
                                                    &t.obd, nullptr, nullptr));
     },
     0, 1, &kMemoryAllowFailed},
    {"ConvertJsonFileToBwcStruct", SpanFile::kCamera,
     [](const RecorderSpan& s) {
       ReadTargets t;
       return AsResult(ConvertJsonFileToBwcStruct(s.camera_path.c_str(), &t.compact, &t.events,
                                                  &t.alarms, RecorderDay::kCameraId, &t.progress,
                                                  &t.stop, nullptr));
     },
     0, 1, &kMemoryAllowFailed},
    {"ConvertJsonFileBuffToBwcStruct", SpanFile::kCamera,
     [](const RecorderSpan& s) {
       ReadTargets t;
       return AsResult(ConvertJsonFileBuffToBwcStruct(
           s.camera_image.data(), static_cast<int32_t>(s.camera_image.size()), &t.compact,
           &t.events, &t.alarms, RecorderDay::kCameraId, &t.progress, &t.stop, nullptr));
     },
     0, 1, &kMemoryAllowFailed},
    {"ConvertJsonBuffToBwcStruct", SpanFile::kNone,
     [](const RecorderSpan& s) {
       ReadTargets t;
       return AsResult(ConvertJsonBuffToBwcStruct(
           s.camera_document.data(), static_cast<int32_t>(s.camera_document.size()), &t.compact,
           &t.events, &t.alarms, &t.progress, &t.stop, nullptr));
     },
     0, 1, &kMemoryNotEnough},
    {"ConvertJsonFileBuffToALLBwc", SpanFile::kCamera,
     [](const RecorderSpan& s) {
       constexpr int kSlots = 20;
       std::vector<CompactStatusRecord> compact[kSlots];
       std::vector<BwcEventRecord> events[kSlots];
       std::vector<AlarmRecord> alarms[kSlots];
       char id_slots[kSlots][32] = {};
       char* ids[kSlots];
       for (int i = 0; i < kSlots; ++i) ids[i] = id_slots[i];
       ReadTargets t;
       return AsResult(ConvertJsonFileBuffToALLBwc(
           s.camera_image.data(), static_cast<int32_t>(s.camera_image.size()), compact, events,
           alarms, ids, &t.progress, &t.stop, nullptr));
     },
     0, 1, &kMemoryAllowFailed},
    {"getBBKinfo", SpanFile::kStatus,
     [](const RecorderSpan& s) {
       BbkInfo info{};
       return static_cast<int64_t>(getBBKinfo(s.status_path.c_str(), "", "2026-12-22 00:00:00",
                                              "2026-12-22 23:59:59", &info));
     },
     253, 0, &kMemoryAllowFailed},
    {"getSVBBKinfo", SpanFile::kFull,
     [](const RecorderSpan& s) {
       ReadTargets t;
       return static_cast<int64_t>(getSVBBKinfo(s.full_path.c_str(), &t.people));
     },
     0, 1, &kMemoryAllowFailed},
    {"getBwcEventList", SpanFile::kFull,
     [](const RecorderSpan& s) {
       ReadTargets t;
       return static_cast<int64_t>(getBwcEventList(s.full_path.c_str(), "", &t.events));
     },
     253, 0, &kMemoryAllowFailed},
    {"getJsonFileBWCinfo", SpanFile::kCamera,
     [](const RecorderSpan& s) {
       BwcIdList list{};
       return static_cast<int64_t>(getJsonFileBWCinfo(s.camera_path.c_str(), &list));
     },
     0, 1, &kMemoryAllowFailed},
    {"ConvertJsonBuffToBlackBoxStruct", SpanFile::kNone,
     [](const RecorderSpan& s) {
       ReadTargets t;
       std::vector<PinfoRecord>* out = &t.people;
       return AsResult(ConvertJsonBuffToBlackBoxStruct(
           s.day.people_json.c_str(), static_cast<int32_t>(s.day.people_json.size()), &out, 1));
     },
     0, 1, &kMemoryNotEnough},
    {"MergeJsonFileExBBkStruct", SpanFile::kStatus,
     [](const RecorderSpan& s) {
       const std::vector<std::string> paths = {s.status_path, s.status_path};
       const std::string terid = RecorderDay::kRecorderId;
       std::vector<TimeRange> ranges;
       ReadTargets t;
       return static_cast<int64_t>(MergeJsonFileExBBkStruct(&paths, &terid, &t.status, &t.people,
                                                            &ranges, 0, &t.alarms, &t.obd));
     },
     // The merge keeps room for a day of status records per file whatever
     // the files hold, which the cap refuses for any span.
     -3, -3, &kMemoryNotEnough},
    {"CBson::ToString of a stream", SpanFile::kNone,
     [](const RecorderSpan& s) {
       std::unique_ptr<CBson> bson(CreateBson());
       std::string text;
       return AsResult(bson != nullptr && bson->LoadBuffer(s.status_document.data(), 0) &&
                       bson->ToString(&text));
     },
     0, 1, nullptr},
    {"CBson::LoadJson of the personnel", SpanFile::kNone,
     [](const RecorderSpan& s) {
       std::unique_ptr<CBson> bson(CreateBson());
       return AsResult(bson != nullptr && bson->LoadJson(s.day.people_json.c_str(), 0));
     },
     0, 1, nullptr},
};
// getJsonFileBuffBWCinfo is not among them: it reads the header alone, and
// the one copy it makes is of the image the host holds.

// The spans are built once: writing a day's files takes seconds.
class MemoryCapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!AddressSpaceCapsWork()) return;
    // A fixed threshold: large blocks are mapped apart and returned when
    // freed, so that what the parent freed does not add to a child's room.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    dir_ = new ScratchDir();
    small_ = new RecorderSpan(RecorderSpan::Make(kSmallSpan, SpanDir("small")));
    day_ = new RecorderSpan(RecorderSpan::Make(kDaySpan, SpanDir("day")));
    two_days_ = new RecorderSpan(RecorderSpan::Make(kTwoDaySpan, SpanDir("two-days")));
  }
  static void TearDownTestSuite() {
    delete two_days_;
    delete day_;
    delete small_;
    delete dir_;
  }

  void SetUp() override {
    if (!AddressSpaceCapsWork()) {
      GTEST_SKIP() << "address-space caps do not work under AddressSanitizer or ThreadSanitizer";
    }
  }

  static std::string SpanDir(const char* name) {
    const std::string path = dir_->File(name);
    std::filesystem::create_directories(path);
    return path;
  }

  struct NamedSpan {
    const char* name;
    RecorderSpan* span;
  };
  static std::vector<NamedSpan> LargeSpans() { return {{"a day", day_}, {"two days", two_days_}}; }

  // A small file of the writers' own making, for a writer to be given.
  static std::vector<uint8_t> PrepareTarget(const std::string& path) {
    std::filesystem::remove(path);
    EXPECT_TRUE(kWriters[2].write(*small_, path.c_str()));
    return ReadFileBytes(path);
  }

  static LimitedCallOutcome Write(const WriterCase& c, RecorderSpan* span,
                                  const std::string& path) {
    return RunWithAddressSpaceCap(kFixedRoom,
                                  [&] { return AsResult(c.write(*span, path.c_str())); });
  }
  static LimitedCallOutcome Read(const ReaderCase& c, const RecorderSpan& span) {
    return RunWithAddressSpaceCap(kFixedRoom + FileSize(span, c.file),
                                  [&] { return c.read(span); });
  }

  static ScratchDir* dir_;
  static RecorderSpan* small_;
  static RecorderSpan* day_;
  static RecorderSpan* two_days_;
};

ScratchDir* MemoryCapTest::dir_ = nullptr;
RecorderSpan* MemoryCapTest::small_ = nullptr;
RecorderSpan* MemoryCapTest::day_ = nullptr;
RecorderSpan* MemoryCapTest::two_days_ = nullptr;

std::string Ending(const LimitedCallOutcome& outcome) {
  return "signal " + std::to_string(outcome.signal) + ", exit code " +
         std::to_string(outcome.exit_code) + ", log:" + outcome.log;
}

TEST_F(MemoryCapTest, WritersFailWithTheirLineAndLeaveTheTarget) {
  const std::string target = dir_->File("target.bbk");
  for (const NamedSpan& large : LargeSpans()) {
    for (const WriterCase& c : kWriters) {
      SCOPED_TRACE(std::string(c.name) + ", " + large.name);
      const std::vector<uint8_t> before = PrepareTarget(target);
      const LimitedCallOutcome outcome = Write(c, large.span, target);
      ASSERT_TRUE(outcome.reported) << Ending(outcome);
      EXPECT_EQ(outcome.result, 0);
      EXPECT_NE(outcome.log.find(kMemoryNotEnough), std::string::npos) << outcome.log;
      EXPECT_EQ(ReadFileBytes(target), before);
    }
  }
}

// The parallel compressor deflates while the document is built, on threads
// of its own; short of memory at any point it fails the write as a result.
TEST_F(MemoryCapTest, ParallelCWriterFailsAndLeavesTheTarget) {
  const std::string target = dir_->File("target.bbk");
  for (const size_t headroom : {kFixedRoom, 32 * kMiB}) {
    SCOPED_TRACE(headroom);
    const std::vector<uint8_t> before = PrepareTarget(target);
    bbk_write_options_t options = BBK_WRITE_OPTIONS_INIT;
    options.compressor = BBK_COMPRESSOR_PARALLEL;
    bbk_writer_t* writer = nullptr;
    ASSERT_EQ(bbk_writer_open(target.c_str(), &options, &writer, nullptr), BBK_OK);
    ASSERT_EQ(bbk_writer_set_threads(writer, 4, nullptr), BBK_OK);
    for (const StatusRecord& s : two_days_->day.status) {
      bbk_status_t c{};
      c.time.year = s.time.wYear;
      c.time.month = s.time.wMonth;
      c.time.day = s.time.wDay;
      c.time.hour = s.time.wHour;
      c.time.second = s.time.wSecond;
      c.time.minute = s.time.wMinute;
      c.latitude_deg = s.gps0;
      c.speed_kmh = s.speed;
      ASSERT_EQ(bbk_writer_add_status(writer, &c, nullptr), BBK_OK);
    }
    const LimitedCallOutcome outcome =
        RunWithAddressSpaceCap(headroom, [&] { return bbk_writer_finish(writer, nullptr); });
    bbk_writer_close(writer);
    ASSERT_TRUE(outcome.reported) << Ending(outcome);
    EXPECT_EQ(outcome.result, BBK_ENOMEM);
    EXPECT_EQ(ReadFileBytes(target), before);
  }
}

TEST_F(MemoryCapTest, ReadersFailWithTheirLine) {
  for (const NamedSpan& large : LargeSpans()) {
    for (const ReaderCase& c : kReaders) {
      SCOPED_TRACE(std::string(c.name) + ", " + large.name);
      const LimitedCallOutcome outcome = Read(c, *large.span);
      ASSERT_TRUE(outcome.reported) << Ending(outcome);
      EXPECT_EQ(outcome.result, c.failed_result);
      if (c.line != nullptr) {
        EXPECT_NE(outcome.log.find(*c.line), std::string::npos) << outcome.log;
      } else {
        EXPECT_EQ(outcome.log, "");
      }
    }
  }
}

// The cap alone fails nothing: under it, a small span is written and read.
TEST_F(MemoryCapTest, SmallSpansPassUnderTheSameCap) {
  const std::string target = dir_->File("target.bbk");
  for (const WriterCase& c : kWriters) {
    SCOPED_TRACE(c.name);
    PrepareTarget(target);
    const LimitedCallOutcome outcome = Write(c, small_, target);
    ASSERT_TRUE(outcome.reported) << Ending(outcome);
    EXPECT_EQ(outcome.result, 1) << outcome.log;
  }
  for (const ReaderCase& c : kReaders) {
    SCOPED_TRACE(c.name);
    const LimitedCallOutcome outcome = Read(c, *small_);
    ASSERT_TRUE(outcome.reported) << Ending(outcome);
    EXPECT_EQ(outcome.result, c.small_result) << outcome.log;
  }
}

}  // namespace
}  // namespace bbkconv_test
